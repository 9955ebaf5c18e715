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

TEST(Mp3Decoder, ADamagedInfoFrameIsNotGaplessOrRefused)
{
    // The first frame carries the encoder's delay and padding in its info
    // tag. With the tag's name damaged the frame passes for a silent audio
    // frame: the sound decodes, but not gapless, and the click comes out
    // late. With the frame's header inverted, mpg123 loses track of the
    // stream and the file is refused with the reason.
    PcmBuffer source = clickTrack(44100, {0});
    const std::vector<unsigned char> mp3 = encodeMp3(source);
    ASSERT_GT(mp3.size(), 64u);
    // The tag's name ("Xing" or "Info") follows the 4-byte header and the
    // 32 bytes of side information of an MPEG-1 stereo frame.
    const std::string tag(mp3.begin() + 36, mp3.begin() + 40);
    ASSERT_TRUE(tag == "Xing" || tag == "Info") << tag;
    struct Case {
        const char* damage;
        size_t from, to;
        bool decodes;
    } cases[] = {{"the tag's name", 36, 40, true}, {"the frame's header and side information", 0, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        std::vector<unsigned char> damaged = mp3;
        for (size_t i = c.from; i < c.to; ++i)
            damaged[i] ^= 0xFF;
        PcmBuffer decoded;
        std::string error;
        ASSERT_EQ(decodeMp3Memory(damaged.data(), damaged.size(), decoded, &error), c.decodes) << error;
        if (c.decodes) {
            EXPECT_FALSE(decoded.gapless);
            EXPECT_GT(firstOnset(decoded), 44) << "the click comes out late";
        } else {
            EXPECT_NE(error.find("decode error"), std::string::npos) << error;
        }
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
