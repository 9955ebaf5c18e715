#include "sound/Mp3Decoder.h"
#include "support/Mp3Fixture.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace orvo::test;

TEST(Mp3Decoder, GaplessDecodeKeepsLengthAndPutsTheFirstClickAtSampleZero)
{
    const size_t frames = 44100 * 2 + 123; // not a multiple of the 1152-sample frame
    PcmBuffer source = clickTrack(frames, {0, 44100});
    std::vector<unsigned char> mp3 = encodeMp3(source);
    ASSERT_FALSE(mp3.empty());

    PcmBuffer decoded;
    std::string error;
    ASSERT_TRUE(decodeMp3Memory(mp3.data(), mp3.size(), decoded, &error)) << error;
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_EQ(decoded.frames(), frames);
    long onset = firstOnset(decoded);
    EXPECT_GE(onset, 0);
    EXPECT_LE(onset, 44); // within a millisecond of sample 0
    EXPECT_TRUE(decoded.gapless);
}

TEST(Mp3Decoder, ADamagedInfoFrameIsNotGapless)
{
    // The first frame carries the encoder's delay and padding; with its
    // header inverted mpg123 skips it and the music starts late.
    PcmBuffer source = clickTrack(44100, {0});
    std::vector<unsigned char> mp3 = encodeMp3(source);
    ASSERT_GT(mp3.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        mp3[i] ^= 0xFF;
    PcmBuffer decoded;
    std::string error;
    if (decodeMp3Memory(mp3.data(), mp3.size(), decoded, &error)) {
        EXPECT_FALSE(decoded.gapless);
        EXPECT_GT(firstOnset(decoded), 44) << "the click comes out late";
    }
}

TEST(Mp3Decoder, RefusesWhatIsNotMpegAudio)
{
    PcmBuffer out;
    std::string error;
    const char junk[] = "this is not an mp3 file at all, just some text";
    EXPECT_FALSE(decodeMp3Memory(junk, sizeof junk, out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(decodeMp3File("/nonexistent/file.mp3", out, &error));
    EXPECT_FALSE(error.empty());
}
