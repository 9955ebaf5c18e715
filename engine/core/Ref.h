#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace corvane {

// Intrusive counted reference to an Object (or any class with incRef and
// decRef). Copying adds a reference, resetting or destroying drops one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p)
    {
        if (p_)
            p_->incRef();
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get()))
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : p_(o.detach())
    {
    }
    ~Ref()
    {
        if (p_)
            p_->decRef();
    }

    Ref& operator=(const Ref& o)
    {
        Ref(o).swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept
    {
        Ref(std::move(o)).swap(*this);
        return *this;
    }
    Ref& operator=(T* p)
    {
        Ref(p).swap(*this);
        return *this;
    }

    void reset() { Ref().swap(*this); }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

    // Gives up ownership of the reference without dropping the count.
    T* detach()
    {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) { return a.get() == b.get(); }
template <class T, class U>
bool operator!=(const Ref<T>& a, const Ref<U>& b) { return a.get() != b.get(); }
template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) { return !a; }
template <class T>
bool operator!=(const Ref<T>& a, std::nullptr_t) { return static_cast<bool>(a); }

// Casts a reference down the class tree; empty when the object is not a U.
template <class U, class T>
Ref<U> dynamicRefCast(const Ref<T>& r)
{
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

template <class T, class... Args>
Ref<T> makeRef(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

} // namespace corvane
