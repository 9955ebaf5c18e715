#pragma once

#include "sound/Mp3Decoder.h"

#include <string>
#include <vector>

namespace orvo::test {

// Encodes 16-bit stereo PCM as MP3 with LAME (VBR, with the info tag that
// lets decoders drop the encoder delay and padding). Returns the file bytes.
std::vector<unsigned char> encodeMp3(const corvane::PcmBuffer& pcm, int vbrQuality = 2);
bool writeMp3(const std::string& path, const corvane::PcmBuffer& pcm, int vbrQuality = 2);

// Silence with short full-scale clicks (a few samples of a decaying square)
// at the given frame positions.
corvane::PcmBuffer clickTrack(size_t frames, const std::vector<size_t>& clickFrames, int rate = 44100);

// Index of the first frame whose absolute level on either channel exceeds
// threshold, or -1.
long firstOnset(const corvane::PcmBuffer& pcm, int threshold = 4000);

} // namespace orvo::test
