/*
 * Implements one process-wide mixer. Each stream is decoded in full when it is created. mixInto
 * sums every playing stream into a 32-bit accumulator block by block, clamps the sum to 16 bits,
 * and advances positions, syncs and volume slides. Three things drive it: the SDL output callback,
 * advanceSilentOutput using the wall clock, or renderOffline. Every public call and the callback
 * take the one recursive mutex. Reported positions are estimates of what the listener hears,
 * worked out from the latest output buffer.
 */
#include "sound/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane::audio {

namespace {

struct SyncEntry {
    Sync id;
    uint64_t frame;
    SyncProc proc;
    void* user;
};

// pos is the mix position; with an output device it runs up to one buffer ahead of what is heard.
struct StreamState {
    Stream id = 0;
    PcmBuffer pcm;
    uint64_t pos = 0; // next frame to mix
    bool playing = false;
    uint32_t flags = 0;
    float volume = 1.0f;
    // A slide adds slideStep to volume on each mixed frame for slideFramesLeft frames. It then
    // sets volume to slideTarget exactly, so rounding cannot leave it off target.
    float slideTarget = 1.0f;
    float slideStep = 0.0f;
    uint64_t slideFramesLeft = 0;
    std::vector<SyncEntry> syncs;
    // What the output has played: the mix position at the start of the
    // latest output buffer, and whether the position was set since.
    uint64_t bufferStart = 0;
    // Starts true, so a stream that has not been mixed yet reports its mix position unchanged.
    bool positionSet = true;
    uint64_t lastReported = 0;

    uint64_t length() const { return pcm.frames(); }
};

struct Mixer {
    std::recursive_mutex mutex;
    bool initialised = false;
    bool started = false;
    SDL_AudioDeviceID device = 0; // 0: no output
    int rate = 44100;
    int bufferFrames = 0;
    uint64_t callbackCounter = 0; // performance counter at the latest output buffer
    std::map<Stream, std::unique_ptr<StreamState>> streams;
    Stream nextStream = 1;
    Sync nextSync = 1;
    // Holds kMixBlock stereo frames; mixInto never mixes a larger block, so this never grows.
    std::vector<int32_t> accumulator;
    std::string error;
    // The silent output: no device, the mix advances with the wall clock
    // whenever a stream is looked at, from the moment the output started.
    bool silent = false;
    std::chrono::steady_clock::time_point silentSince;
    uint64_t silentFramesMixed = 0;
};

// Never destroyed: the output thread may still run while the process exits.
Mixer& mixer()
{
    static Mixer* m = new Mixer();
    return *m;
}

// Set on the thread running mixInto, so calls made from sync callbacks can tell they are inside
// the mix.
thread_local bool t_inMixer = false;
constexpr size_t kMixBlock = 4096;

bool fail(const std::string& why)
{
    mixer().error = why;
    return false;
}

void mixInto(int16_t* out, size_t frames);

// Mixes, without output, the frames the silent output would have played
// since it last did; call with the lock held.
void advanceSilentOutput()
{
    Mixer& m = mixer();
    if (!m.silent || !m.started || t_inMixer)
        return;
    // Frames due = seconds since start × rate. For example, 0.5 s at 44100 Hz gives 22050 frames,
    // and only the part beyond silentFramesMixed is mixed now.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m.silentSince).count();
    uint64_t due = static_cast<uint64_t>(seconds * m.rate);
    if (due > m.silentFramesMixed) {
        uint64_t frames = due - m.silentFramesMixed;
        m.silentFramesMixed = due;
        // A null output means the mix only advances streams, fires syncs and runs slides.
        mixInto(nullptr, static_cast<size_t>(frames));
    }
}

StreamState* find(Stream s)
{
    // Each lookup first brings the silent output up to date, so the stream reflects the time
    // elapsed.
    advanceSilentOutput();
    auto& streams = mixer().streams;
    auto it = streams.find(s);
    if (it == streams.end()) {
        mixer().error = "unknown stream";
        return nullptr;
    }
    return it->second.get();
}

void fireSyncsAt(StreamState& s, uint64_t frame)
{
    // Copy: a callback may add or remove syncs.
    SyncEntry fired[8];
    size_t n = 0;
    // At most eight syncs set to the same frame fire per visit; any beyond that are skipped.
    for (const SyncEntry& e : s.syncs)
        if (e.frame == frame && n < 8)
            fired[n++] = e;
    for (size_t i = 0; i < n; ++i)
        fired[i].proc(fired[i].id, s.id, 0, fired[i].user);
}

// Mixes frames of one stream into acc (stereo int32), advancing its
// position, firing its syncs and running its volume slide.
void mixStream(StreamState& s, int32_t* acc, size_t frames)
{
    size_t done = 0;
    int stalls = 0;
    while (done < frames && s.playing) {
        uint64_t before = s.pos;
        // Syncs fire before any frame at pos is mixed, so a callback may stop the stream or move
        // pos, and the checks below see the change.
        fireSyncsAt(s, s.pos);
        if (!s.playing)
            break;
        const uint64_t len = s.length();
        if (s.pos >= len) {
            // At the end, a looping stream wraps to frame 0 and keeps mixing in the same pass.
            // Otherwise it stops with pos at the length, so channelPlay starts it from 0 again.
            if (s.flags & kSampleLoop) {
                s.pos = 0;
            } else {
                s.pos = len;
                s.playing = false;
                break;
            }
        }
        // Each chunk ends at the next sync after pos or at the stream's end, so the next pass
        // fires that sync at its exact frame. For example, with pos 1000, a sync at 1500 and 4096
        // frames wanted, the chunk is 500.
        uint64_t next = len;
        for (const SyncEntry& e : s.syncs)
            if (e.frame > s.pos && e.frame < next)
                next = e.frame;
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(frames - done, next - s.pos));
        // A zero chunk means nothing can be mixed at pos. After five passes that make no progress,
        // the stream gives up the rest of this block.
        if (chunk == 0) {
            // A sync that keeps the position where it is must not stall the mixer.
            if (s.pos == before && ++stalls > 4)
                break;
            continue;
        }
        const int16_t* src = s.pcm.samples.data() + s.pos * 2;
        int32_t* dst = acc + done * 2;
        for (size_t i = 0; i < chunk; ++i) {
            if (s.slideFramesLeft > 0) {
                s.volume += s.slideStep;
                if (--s.slideFramesLeft == 0)
                    s.volume = s.slideTarget;
            }
            // Samples are scaled by the current volume and summed in 32 bits, so overlapping
            // streams add up before the final clamp.
            dst[i * 2] += static_cast<int32_t>(src[i * 2] * s.volume);
            dst[i * 2 + 1] += static_cast<int32_t>(src[i * 2 + 1] * s.volume);
        }
        s.pos += chunk;
        done += chunk;
    }
}

// Fills out (may be null) with frames of the mix of all playing streams.
void mixInto(int16_t* out, size_t frames)
{
    Mixer& m = mixer();
    t_inMixer = true;
    // Works in blocks of at most kMixBlock frames; for example, 10000 frames are mixed as 4096,
    // 4096 and 1808.
    for (size_t offset = 0; offset < frames; offset += kMixBlock) {
        size_t n = std::min(kMixBlock, frames - offset);
        std::fill(m.accumulator.begin(), m.accumulator.begin() + n * 2, 0);
        for (auto& entry : m.streams) {
            StreamState& s = *entry.second;
            // Only the first block records bufferStart, the mix position at the start of this
            // output buffer, and clears positionSet; playedFrame estimates from both.
            if (offset == 0) {
                s.bufferStart = s.pos;
                s.positionSet = false;
            }
            mixStream(s, m.accumulator.data(), n);
        }
        if (out)
            for (size_t i = 0; i < n * 2; ++i)
                out[offset * 2 + i] = static_cast<int16_t>(std::clamp(m.accumulator[i], -32768, 32767));
    }
    t_inMixer = false;
}

void outputCallback(void*, Uint8* stream, int bytes)
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    // The time stamp lets playedFrame tell how far playback has got since this buffer was handed
    // over.
    m.callbackCounter = SDL_GetPerformanceCounter();
    mixInto(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / kBytesPerFrame);
}

// The frame the listener hears now, estimated from the latest output
// buffer: that buffer starts playing once the one before it has played.
uint64_t playedFrame(StreamState& s)
{
    Mixer& m = mixer();
    // Without a device, when stopped, or when the position was set after the latest buffer, the
    // answer is the mix position itself.
    if (!m.device || !s.playing || s.positionSet)
        return s.pos;
    double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m.callbackCounter) /
                     static_cast<double>(SDL_GetPerformanceFrequency()) * m.rate;
    int64_t start = static_cast<int64_t>(s.bufferStart);
    // The heard frame is about bufferStart − bufferFrames + frames elapsed, held within
    // [bufferStart − bufferFrames, bufferStart]. For example, with bufferStart 10240, bufferFrames
    // 1024 and 300 frames elapsed, the result is 9516.
    int64_t estimate = start - m.bufferFrames + static_cast<int64_t>(elapsed);
    estimate = std::clamp<int64_t>(estimate, start - m.bufferFrames, start);
    uint64_t frame = estimate < 0 ? 0 : static_cast<uint64_t>(estimate);
    // Within one stretch of playing the position never runs backwards.
    if (frame < s.lastReported && s.lastReported <= s.bufferStart)
        frame = s.lastReported;
    s.lastReported = frame;
    return frame;
}

} // namespace

bool init(int device, uint32_t frequency, uint32_t flags)
{
    (void)flags;
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    if (m.initialised)
        return fail("the audio output is already initialised");
    if (frequency == 0)
        return fail("no sample rate");
    m.rate = static_cast<int>(frequency);
    m.accumulator.assign(kMixBlock * 2, 0);
    m.silent = device == kSilentDevice;
    // Both modes without a device skip SDL entirely; only kSilentDevice then advances with the
    // wall clock.
    if (device == kNoSoundDevice || device == kSilentDevice) {
        m.device = 0;
        m.initialised = true;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fail(std::string("no audio: ") + SDL_GetError());
    SDL_AudioSpec want{}, have{};
    want.freq = m.rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = outputCallback;
    m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m.device) {
        std::string why = SDL_GetError();
        // Undoes the SDL_InitSubSystem above, because init returns without setting initialised.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("no audio device: " + why);
    }
    // The device may choose a buffer size other than the one asked for; playedFrame needs the size
    // actually obtained.
    m.bufferFrames = have.samples;
    m.initialised = true;
    return true;
}

bool start()
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    if (!m.initialised)
        return fail("the audio output is not initialised");
    if (m.device)
        SDL_PauseAudioDevice(m.device, 0);
    // The silent clock is reset on the first start after a stop, so time spent stopped is never
    // mixed.
    if (!m.started) {
        m.silentSince = std::chrono::steady_clock::now();
        m.silentFramesMixed = 0;
    }
    m.started = true;
    return true;
}

bool stop()
{
    Mixer& m = mixer();
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::recursive_mutex> lock(m.mutex);
        if (!m.initialised)
            return fail("the audio output is not initialised");
        // Mixes the silent output up to now, before it stops counting.
        advanceSilentOutput();
        m.started = false;
        device = m.device;
    }
    if (device)
        SDL_PauseAudioDevice(device, 1);
    return true;
}

bool free()
{
    Mixer& m = mixer();
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::recursive_mutex> lock(m.mutex);
        if (!m.initialised)
            return fail("the audio output is not initialised");
        device = m.device;
    }
    // Closing waits for the output thread; it must not hold our lock then.
    if (device) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    m.device = 0;
    // Every Stream id becomes unknown. nextStream is not reset, so old ids are not handed out
    // again.
    m.streams.clear();
    m.initialised = false;
    m.started = false;
    m.silent = false;
    return true;
}

bool initialised()
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    return mixer().initialised;
}

Stream streamCreateFile(const std::string& path, uint32_t flags)
{
    (void)flags; // streams are always scanned in full: the length is exact
    auto state = std::make_unique<StreamState>();
    std::string why;
    // Decoding runs before the lock is taken, so a long file does not hold up the output callback.
    if (!decodeMp3File(path, state->pcm, &why)) {
        fail(why);
        return 0;
    }
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    if (!m.initialised) {
        fail("the audio output is not initialised");
        return 0;
    }
    if (state->pcm.rate != m.rate) {
        fail("sample rate " + std::to_string(state->pcm.rate) + " Hz, the output runs at " +
             std::to_string(m.rate) + " Hz");
        return 0;
    }
    Stream id = m.nextStream++;
    state->id = id;
    m.streams[id] = std::move(state);
    return id;
}

bool streamFree(Stream stream)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    if (!find(stream))
        return false;
    mixer().streams.erase(stream);
    return true;
}

bool channelPlay(Stream stream, bool restart)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    if (!s)
        return false;
    // A stream at or past its end restarts from 0 even when restart is false.
    if (restart || s->pos >= s->length())
        s->pos = 0;
    s->playing = true;
    s->positionSet = true;
    // A resumed stream goes on from where it stood, never from before it.
    s->lastReported = s->pos;
    return true;
}

bool channelStop(Stream stream)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    if (!s)
        return false;
    // Keeps the frame the listener heard rather than the mix position ahead of it, so playing
    // again resumes from there.
    s->pos = playedFrame(*s);
    s->playing = false;
    return true;
}

bool channelIsPlaying(Stream stream)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    return s && s->playing;
}

uint64_t channelGetLength(Stream stream)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    return s ? s->length() * kBytesPerFrame : kError64;
}

uint64_t channelGetPosition(Stream stream)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    return s ? playedFrame(*s) * kBytesPerFrame : kError64;
}

bool channelSetPosition(Stream stream, uint64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    if (!s)
        return false;
    // Byte positions are rounded down to whole frames; the exact end is allowed.
    uint64_t frame = bytes / kBytesPerFrame;
    if (frame > s->length())
        return fail("position beyond the end of the stream");
    s->pos = frame;
    // When called from a sync callback, the jump is part of the current mix, so the output
    // estimate is left alone.
    if (!t_inMixer) {
        s->positionSet = true;
        s->lastReported = frame;
    }
    return true;
}

double channelBytes2Seconds(Stream stream, uint64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    if (!s)
        return -1.0;
    // Rounds down to a whole frame first; for example, 176400 bytes at 44100 Hz is 1.0 s.
    return static_cast<double>(bytes / kBytesPerFrame) / s->pcm.rate;
}

uint64_t channelSeconds2Bytes(Stream stream, double seconds)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    if (!s || seconds < 0.0)
        return kError64;
    // Rounds to the nearest frame; for example, 0.5 s at 44100 Hz is 22050 frames, which is 88200
    // bytes.
    return static_cast<uint64_t>(seconds * s->pcm.rate + 0.5) * kBytesPerFrame;
}

uint32_t channelFlags(Stream stream, uint32_t flags, uint32_t mask)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    if (!s)
        return kError32;
    s->flags = (s->flags & ~mask) | (flags & mask);
    return s->flags;
}

Sync channelSetSync(Stream stream, uint32_t type, uint64_t bytes, SyncProc proc, void* user)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    if (!s)
        return 0;
    if ((type & ~kSyncMixtime) != kSyncPos || !proc) {
        fail("only mix-time position syncs are supported");
        return 0;
    }
    Sync id = mixer().nextSync++;
    // The byte position is stored as a frame, and mixStream fires the sync when pos equals that
    // frame exactly.
    s->syncs.push_back(SyncEntry{id, bytes / kBytesPerFrame, proc, user});
    return id;
}

bool channelRemoveSync(Stream stream, Sync sync)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    if (!s)
        return false;
    auto it = std::find_if(s->syncs.begin(), s->syncs.end(), [&](const SyncEntry& e) { return e.id == sync; });
    if (it == s->syncs.end())
        return fail("unknown sync");
    s->syncs.erase(it);
    return true;
}

bool channelSlideAttribute(Stream stream, uint32_t attrib, float value, uint32_t milliseconds)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    if (!s)
        return false;
    if (attrib != kAttribVolume)
        return fail("unknown attribute");
    // Volume is kept within [0, 1]. For example, a 500 ms slide at 44100 Hz spans 22050 frames,
    // and each frame adds (target − volume) / 22050.
    value = std::clamp(value, 0.0f, 1.0f);
    uint64_t frames = static_cast<uint64_t>(milliseconds) * static_cast<uint64_t>(s->pcm.rate) / 1000;
    s->slideTarget = value;
    // A slide shorter than one frame sets the volume at once.
    if (frames == 0) {
        s->volume = value;
        s->slideFramesLeft = 0;
    } else {
        s->slideStep = (value - s->volume) / static_cast<float>(frames);
        s->slideFramesLeft = frames;
    }
    return true;
}

bool channelGetAttribute(Stream stream, uint32_t attrib, float* value)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    if (!s)
        return false;
    if (attrib != kAttribVolume || !value)
        return fail("unknown attribute");
    *value = s->volume;
    return true;
}

bool update(uint32_t)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    advanceSilentOutput();
    return mixer().initialised;
}

const PcmBuffer* channelPcm(Stream stream)
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    StreamState* s = find(stream);
    return s ? &s->pcm : nullptr;
}

bool renderOffline(int16_t* out, size_t frames)
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    // Only the no-sound device allows this; with a real or silent output, the mix would also be
    // advanced by that output.
    if (!m.initialised || m.device || m.silent)
        return fail("offline rendering needs the no-sound device");
    mixInto(out, frames);
    return true;
}

std::string lastError()
{
    std::lock_guard<std::recursive_mutex> lock(mixer().mutex);
    return mixer().error;
}

} // namespace corvane::audio
