/*
 * Keeps one lazily created ResourceRegistry per Registry value in a fixed array, each a map from
 * name to counted object.
 */
#include "loaders/ResourceRegistry.h"

namespace corvane {

namespace {
ResourceRegistry* g_registries[4] = {nullptr, nullptr, nullptr, nullptr};
}

ResourceRegistry& ResourceRegistry::instance(Registry which)
{
    ResourceRegistry*& r = g_registries[static_cast<int>(which)];
    // After destroyInstance the slot is null again, so the next call builds a new, empty registry.
    if (!r)
        r = new ResourceRegistry();
    return *r;
}

void ResourceRegistry::destroyInstance(Registry which)
{
    ResourceRegistry*& r = g_registries[static_cast<int>(which)];
    delete r;
    r = nullptr;
}

bool ResourceRegistry::exists(Registry which) { return g_registries[static_cast<int>(which)] != nullptr; }

bool ResourceRegistry::add(const std::string& name, const Ref<Object>& object)
{
    // emplace leaves an existing entry untouched and reports false.
    return entries_.emplace(name, object).second;
}

Ref<Object> ResourceRegistry::find(const std::string& name) const
{
    auto it = entries_.find(name);
    return it == entries_.end() ? Ref<Object>() : it->second;
}

Ref<Object> ResourceRegistry::take(const std::string& name)
{
    auto it = entries_.find(name);
    if (it == entries_.end())
        return nullptr;
    Ref<Object> object = std::move(it->second);
    entries_.erase(it);
    return object;
}

} // namespace corvane
