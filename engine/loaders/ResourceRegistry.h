#pragma once

#include "core/Object.h"
#include "core/Ref.h"

#include <string>
#include <unordered_map>

namespace corvane {

// The four process-wide tables that own the shared GPU objects by name.
enum class Registry { Textures, Framebuffers, Programs, Meshes };

// A table from name to counted object. The first registration of a name
// wins; lookups of absent names give an empty reference and insert nothing.
class ResourceRegistry {
public:
    // The registry, created empty on first use.
    static ResourceRegistry& instance(Registry which);
    // Drops every entry's count and deletes the registry.
    static void destroyInstance(Registry which);
    static bool exists(Registry which);

    // Registers the object unless the name is taken; false when it was.
    bool add(const std::string& name, const Ref<Object>& object);
    Ref<Object> find(const std::string& name) const;
    // find, converted to the class asked for (empty when it is another).
    template <class T>
    Ref<T> findAs(const std::string& name) const
    {
        return dynamicRefCast<T>(find(name));
    }
    size_t size() const { return entries_.size(); }
    // Removes the entry and hands its object over (empty when absent), so
    // that a check can do without it for a while and add it back.
    Ref<Object> take(const std::string& name);

private:
    ResourceRegistry() = default;
    std::unordered_map<std::string, Ref<Object>> entries_;
};

} // namespace corvane
