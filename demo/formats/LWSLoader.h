#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Vector3.h"
#include "scene/Envelope.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

// One recorded item of a LightWave scene file: an object layer, a light or
// a camera.
struct LwsItem {
    static constexpr int32_t kChannelCount = 9;

    // "Light", "Camera", or the object's file name, ":" and the layer.
    std::string name;
    // The object layer; -1 for lights and cameras.
    int32_t layer = -1;
    // The item's "NumChannels" number; 0 when absent.
    int32_t channelCount = 0;
    // Envelopes by channel number: 0-2 position x, y, z; 3-5 heading,
    // pitch, bank; 6-8 scale x, y, z. Empty where the file has none.
    corvane::Ref<corvane::Envelope> channels[kChannelCount];
    // From "PivotPosition"; (0, 0, 0) when absent.
    corvane::Vector3 pivot{0, 0, 0};
};

// Reads the items of LightWave scene files ("LWSC" text): object layers,
// lights and cameras in file order, with their motion channels as
// envelopes and their pivots. Null objects and bones are not recorded.
// Key times stay in seconds as written.
//
// Lines may be of any length. Damage that can be read past is noted in
// warnings() and loading goes on: a channel number outside 0-8 (its block
// is read and dropped), a file ending inside an envelope block (the keys
// read so far are kept), a key count that disagrees with the keys present
// (the keys present count).
class LWSLoader : public corvane::Object {
public:
    LWSLoader() = default;
    ~LWSLoader() override = default;

    // Appends the file's items. False when the file cannot be opened (the
    // items stay) or does not begin with "LWSC" (the items are emptied);
    // error() then says why.
    bool load(const std::string& path);
    // The same for a scene file's bytes held in memory; path names them in
    // error() and warnings(). size may be 0 (data may then be null).
    bool loadFromMemory(const uint8_t* data, size_t size, const std::string& path);

    int32_t itemCount() const { return static_cast<int32_t>(items_.size()); }
    const LwsItem& item(int32_t index) const { return items_[static_cast<size_t>(index)]; }
    const std::vector<LwsItem>& items() const { return items_; }

    // Why the last load failed; empty after a successful one.
    const std::string& error() const { return error_; }
    // "path:line: what" for every damaged place in the files loaded so far.
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    std::vector<LwsItem> items_;
    std::string error_;
    std::vector<std::string> warnings_;
};

} // namespace orvo
