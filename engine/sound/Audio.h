#pragma once

#include "sound/Mp3Decoder.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The audio back end: SDL 2 output, MP3 streams decoded with mpg123 (exact
// length, gapless), byte positions of the decoded 16-bit stereo stream,
// mix-time position syncs, volume slides. One process-wide mixer; every
// call is safe from any thread. Sync callbacks run on the mixing thread.
namespace corvane::audio {

using Stream = uint32_t; // 0: none
using Sync = uint32_t;   // 0: none
using SyncProc = void (*)(Sync sync, Stream stream, uint32_t data, void* user);

constexpr int kDefaultDevice = -1;  // the system's default output
constexpr int kNoSoundDevice = 0;   // no output: the mixer runs only through renderOffline
constexpr int kSilentDevice = -2;   // no output, but streams play in real time, silently

constexpr uint32_t kDeviceLatency = 0x100;
constexpr uint32_t kStreamPrescan = 0x20000;
constexpr uint32_t kSampleLoop = 4;
constexpr uint32_t kSyncPos = 0;
constexpr uint32_t kSyncMixtime = 0x40000000;
constexpr uint32_t kAttribVolume = 2;
constexpr uint64_t kError64 = ~uint64_t(0);
constexpr uint32_t kError32 = ~uint32_t(0);

constexpr int kBytesPerFrame = 4; // 16-bit stereo

// Opens the output (or none, for kNoSoundDevice) at the given rate.
bool init(int device, uint32_t frequency, uint32_t flags);
bool start();
bool stop();
// Closes the output and frees every stream.
bool free();
bool initialised();

// Decodes the whole file into a stream. The stream is stopped at position 0.
Stream streamCreateFile(const std::string& path, uint32_t flags);
bool streamFree(Stream stream);

bool channelPlay(Stream stream, bool restart);
bool channelStop(Stream stream);
bool channelIsPlaying(Stream stream);
uint64_t channelGetLength(Stream stream);
// The position the output has played, in bytes.
uint64_t channelGetPosition(Stream stream);
// Fails for positions beyond the end.
bool channelSetPosition(Stream stream, uint64_t bytes);
double channelBytes2Seconds(Stream stream, uint64_t bytes);
uint64_t channelSeconds2Bytes(Stream stream, double seconds);
// Sets the flags selected by mask to those in flags; returns the new flags
// or kError32.
uint32_t channelFlags(Stream stream, uint32_t flags, uint32_t mask);
// A position sync (kSyncPos | kSyncMixtime) fires on the mixing thread when
// playback reaches the byte position.
Sync channelSetSync(Stream stream, uint32_t type, uint64_t bytes, SyncProc proc, void* user);
bool channelRemoveSync(Stream stream, Sync sync);
// Glides an attribute (only kAttribVolume) to value over milliseconds.
bool channelSlideAttribute(Stream stream, uint32_t attrib, float value, uint32_t milliseconds);
bool channelGetAttribute(Stream stream, uint32_t attrib, float* value);
// Streams are decoded in full when created: nothing to refill.
bool update(uint32_t milliseconds);

// The decoded sound of a stream (for writing it out); null when none.
const PcmBuffer* channelPcm(Stream stream);

// Without an output device: runs the mixer for the given number of frames
// (out may be null) as the output thread would, so that positions, syncs
// and slides advance deterministically.
bool renderOffline(int16_t* out, size_t frames);

// Why the last failing call failed.
std::string lastError();

} // namespace corvane::audio
