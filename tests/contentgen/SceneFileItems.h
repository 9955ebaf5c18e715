#pragma once

// Reading a generated scene file the way the demo's loader numbers it.

#include "scenes/SceneWriter.h"

#include <vector>

namespace contentgen::test {

// The items the demo's loader records, in its order (null objects are not
// items).
inline std::vector<const scenes::Item*> loaderItems(const scenes::SceneFile& scene)
{
    std::vector<const scenes::Item*> items;
    for (const auto& item : scene.items())
        if (item->kind() != scenes::ItemKind::Null)
            items.push_back(item.get());
    return items;
}

// The value of a channel at a beat, read as straight lines between its
// keys (exact for linear keys; at the keys themselves for any shape).
inline double linearValueAt(const scenes::Envelope& e, double beat)
{
    const auto& keys = e.keys();
    if (beat <= keys.front().beat)
        return keys.front().value;
    for (size_t k = 1; k < keys.size(); ++k)
        if (beat <= keys[k].beat) {
            const double u = (beat - keys[k - 1].beat) / (keys[k].beat - keys[k - 1].beat);
            return keys[k - 1].value + u * (keys[k].value - keys[k - 1].value);
        }
    return keys.back().value;
}

} // namespace contentgen::test
