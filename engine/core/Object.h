#pragma once

#include <cstdint>

namespace corvane {

// Root of every engine class that is shared through counted references.
// The count starts at 0: whoever stores a reference increments it, whoever
// drops one decrements it and deletes the object when it reaches 0 or below.
class Object {
public:
    Object() = default;
    Object(const Object&) : refCount_(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    void incRef() { ++refCount_; }
    void decRef()
    {
        if (--refCount_ <= 0)
            delete this;
    }
    int32_t refCount() const { return refCount_; }

private:
    int32_t refCount_ = 0;
};

} // namespace corvane
