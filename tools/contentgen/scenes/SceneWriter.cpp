/*
 * Builds LightWave scene text from items added in order. A SceneFile owns each Item through a
 * unique_ptr, each Item holds nine Envelopes, and each Envelope keeps its keys sorted by beat.
 * Keys stay in beats until text() writes them as seconds, so they may be added in any order before
 * then. SceneFile::text first scans every key for the latest beat to set LastFrame, then appends
 * each item's text in the order the items were added.
 */
#include "scenes/SceneWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace contentgen::scenes {

// Seven beats last three seconds: beat 7 is 3.0 s, which is frame 90 at the 30 fps written by
// SceneFile::text.
double beatToSeconds(double beat) { return beat * 3.0 / 7.0; }

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    // Each formatted string is bounded to 255 characters, because vsnprintf truncates anything
    // longer to fit the buffer.
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Shortest text that reads back as the same float.
std::string number(double v)
{
    // Besides a shorter path for zero, this writes -0.0 (which compares equal to 0.0) as "0"
    // instead of the "-0" that %g would give.
    if (v == 0.0)
        return "0";
    // Nine significant digits read back as the same float: 0.1f widens to 0.100000001490116… and
    // prints as 0.100000001.
    return format("%.9g", v);
}

// Scale channels (6-8) rest at 1 and position and rotation channels at 0; text() writes this value
// for any channel that has no keys.
double restValue(int channel) { return channel >= kScaleX ? 1.0 : 0.0; }

} // namespace

Envelope& Envelope::key(double beat, double value, Shape shape)
{
    Key k;
    k.beat = beat;
    k.value = value;
    k.shape = shape;
    return key(k);
}

Envelope& Envelope::key(const Key& k)
{
    // lower_bound finds the first key not earlier than the new beat. A key at an equal beat is
    // overwritten whole, including its shape and TCB values, and the vector stays sorted without
    // any later sort.
    auto at = std::lower_bound(keys_.begin(), keys_.end(), k.beat,
                               [](const Key& a, double beat) { return a.beat < beat; });
    if (at != keys_.end() && at->beat == k.beat)
        *at = k;
    else
        keys_.insert(at, k);
    return *this;
}

Envelope& Envelope::behaviours(Behaviour pre, Behaviour post)
{
    pre_ = pre;
    post_ = post;
    return *this;
}

Item& Item::position(double beat, const glm::vec3& p, Shape shape)
{
    // The channel numbers kX, kY and kZ are consecutive (0, 1, 2), so kX + i visits each of them;
    // rotation and scale below rely on the same layout.
    for (int i = 0; i < 3; ++i)
        channel(kX + i).key(beat, p[i], shape);
    return *this;
}

Item& Item::rotation(double beat, const glm::vec3& hpb, Shape shape)
{
    for (int i = 0; i < 3; ++i)
        channel(kHeading + i).key(beat, hpb[i], shape);
    return *this;
}

Item& Item::scale(double beat, const glm::vec3& s, Shape shape)
{
    for (int i = 0; i < 3; ++i)
        channel(kScaleX + i).key(beat, s[i], shape);
    return *this;
}

Item& Item::pivot(const glm::vec3& p)
{
    pivot_ = p;
    return *this;
}

glm::vec2 cameraHeadingPitch(const glm::vec3& direction)
{
    // The camera's eye rotation is R(pi - h, p, 0) and it looks down its
    // -z axis, which R turns into (cos p sin(pi - h), -sin p, -cos p cos(pi - h)).
    glm::vec3 d = glm::normalize(direction);
    // The clamp keeps asin in its domain when a normalised y lands just past ±1 through rounding.
    // Looking downward gives a positive pitch: for a direction of (0,-1,-1), d.y is -0.707 and the
    // pitch is +pi/4.
    double pitch = -std::asin(std::clamp(static_cast<double>(d.y), -1.0, 1.0));
    double eyeHeading = std::atan2(static_cast<double>(d.x), static_cast<double>(-d.z));
    // Looking along -z gives an eye heading of atan2(0, 1) = 0 and a channel heading of pi.
    // Looking along +x gives an eye heading of pi/2 and a channel heading of pi/2.
    double heading = kPi - eyeHeading;
    return {static_cast<float>(heading), static_cast<float>(pitch)};
}

Item& Item::lookAt(double beat, const glm::vec3& eye, const glm::vec3& target, Shape shape)
{
    glm::vec2 hp = cameraHeadingPitch(target - eye);
    double heading = hp.x;
    // Unwrap against the nearest earlier heading key.
    const std::vector<Key>& previous = channel(kHeading).keys();
    const Key* before = nullptr;
    // Keys are sorted, so the last key before this beat is the nearest earlier one. Keys at later
    // beats are ignored, which means keys added out of order are unwrapped only against earlier
    // ones.
    for (const Key& k : previous)
        if (k.beat < beat)
            before = &k;
    if (before) {
        // Whole turns are removed until the heading is within pi of the previous key. For example,
        // with a previous key of 3.0, a new heading of -3.0 becomes 3.28: a step of 0.28 instead
        // of 6.0.
        while (heading - before->value > kPi)
            heading -= 2.0 * kPi;
        while (heading - before->value < -kPi)
            heading += 2.0 * kPi;
    }
    // All six channels share the one shape, and bank is always keyed to 0.
    position(beat, eye, shape);
    channel(kHeading).key(beat, heading, shape);
    channel(kPitch).key(beat, hp.y, shape);
    channel(kBank).key(beat, 0.0, shape);
    return *this;
}

std::string Item::text() const
{
    std::string out;
    switch (kind_) {
    case ItemKind::Object:
        out += format("LoadObjectLayer %d Objects/%s\n", layer_, file_.c_str());
        out += "ShowObject 6 2\n";
        break;
    case ItemKind::Light:
        out += "AddLight\n";
        break;
    case ItemKind::Camera:
        out += "AddCamera\n";
        break;
    case ItemKind::Null:
        out += "AddNullObject " + file_ + "\n";
        break;
    }
    // Lights and cameras each get their own motion header, while objects and nulls share
    // ObjectMotion.
    out += kind_ == ItemKind::Light ? "LightMotion\n" : kind_ == ItemKind::Camera ? "CameraMotion\n" : "ObjectMotion\n";
    out += format("NumChannels %d\n", static_cast<int>(kChannelCount));
    for (int c = 0; c < kChannelCount; ++c) {
        const Envelope& envelope = channels_[static_cast<size_t>(c)];
        out += format("Channel %d\n{ Envelope\n", c);
        if (envelope.empty()) {
            out += "  1\n";
            // An envelope with no keys is still written with exactly one key at time 0, so every
            // channel the file lists has at least one key.
            out += "  Key " + number(restValue(c)) + " 0 0 0 0 0 0 0 0 0\n";
        } else {
            out += format("  %d\n", static_cast<int>(envelope.keys().size()));
            for (const Key& k : envelope.keys()) {
                // Each key is written as its value, its time in seconds, its shape number, its
                // tension, continuity and bias, and then its four params.
                out += "  Key " + number(k.value) + " " + number(beatToSeconds(k.beat)) + " " +
                       std::to_string(static_cast<int>(k.shape)) + " " + number(k.tension) + " " +
                       number(k.continuity) + " " + number(k.bias) + " " + number(k.params[0]) + " " +
                       number(k.params[1]) + " " + number(k.params[2]) + " " + number(k.params[3]) + "\n";
            }
        }
        out += format("  Behaviors %d %d\n}\n", static_cast<int>(envelope.pre()), static_cast<int>(envelope.post()));
    }
    // A pivot set on a light or a camera is stored but never written.
    if (kind_ == ItemKind::Object || kind_ == ItemKind::Null)
        out += "PivotPosition " + number(pivot_.x) + " " + number(pivot_.y) + " " + number(pivot_.z) + "\n";
    out += "\n";
    return out;
}

Item& SceneFile::add(ItemKind kind, const std::string& file, int layer)
{
    // A unique_ptr keeps each Item at a fixed address while items_ grows. This keeps returned
    // references valid and lets indexOf compare addresses.
    items_.push_back(std::make_unique<Item>(kind, file, layer));
    // Nulls are not counted, so itemCount_ is also the loader's index for the next object, light
    // or camera.
    if (kind != ItemKind::Null)
        ++itemCount_;
    return *items_.back();
}

Item& SceneFile::object(const std::string& file, int layer) { return add(ItemKind::Object, file, layer); }
Item& SceneFile::light() { return add(ItemKind::Light, "", -1); }
Item& SceneFile::camera() { return add(ItemKind::Camera, "", -1); }
Item& SceneFile::null(const std::string& name) { return add(ItemKind::Null, name, -1); }

int SceneFile::indexOf(const Item& item) const
{
    int index = 0;
    for (const std::unique_ptr<Item>& i : items_) {
        if (i.get() == &item)
            return i->kind() == ItemKind::Null ? -1 : index;
        if (i->kind() != ItemKind::Null)
            ++index;
    }
    return -1;
}

std::string SceneFile::text() const
{
    // Starting at 0 means a file with no keys, or with keys only at negative beats, ends at frame
    // 0.
    double lastBeat = 0.0;
    for (const std::unique_ptr<Item>& item : items_)
        for (int c = 0; c < kChannelCount; ++c)
            for (const Key& k : item->channel(c).keys())
                lastBeat = std::max(lastBeat, k.beat);
    // Rounding up includes the frame of the last key: beat 256 is 109.714 s, which is 3291.43
    // frames, so LastFrame is 3292.
    const int lastFrame = static_cast<int>(std::ceil(beatToSeconds(lastBeat) * 30.0));
    std::string out = "LWSC\n3\n\nFirstFrame 0\n";
    out += format("LastFrame %d\n", lastFrame);
    out += "FrameStep 1\nFramesPerSecond 30\n\n";
    for (const std::unique_ptr<Item>& item : items_)
        out += item->text();
    return out;
}

} // namespace contentgen::scenes
