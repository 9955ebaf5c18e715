#include "formats/LWSLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace corvane;
using orvo::LWSLoader;
using orvo::LwsItem;

namespace {

// A scene as LightWave writes it (LWSC version 3): two object layers of a
// file in a subdirectory, a null object, a bone, a layer of a file given
// without a directory, two lights and the camera.
const char* const kScene = R"(LWSC
3

FirstFrame 1
LastFrame 240
FrameStep 1
FramesPerSecond 30

LoadObjectLayer 1 10000000 Objects/machines/press.lwo
ChangeObject 0
ShowObject 7 -1
ObjectMotion
NumChannels 9
Channel 0
{ Envelope
  2
  Key 1.5 0 0 0 0 0 0 0 0
  Key -0.25 2.5 1 0.5 -0.5 0.25 1 2 3
  Behaviors 1 1
}
Channel 4
{ Envelope
  2
  Key 0.14 4 3 0 0 0 0 0 0
  Key 0.07 1.5 4
  Behaviors 1 2
}
PivotPosition 0 0.9014588 -1.25
ShadowOptions 7

LoadObjectLayer 2 10000001 Objects/machines/press.lwo
ShowObject 7 -1
ObjectMotion
NumChannels 9
Channel 1
{ Envelope
  1
  Key 3 0 3 0 0 0 0 0 0
  Behaviors 3 4
}

AddNullObject 10000002 Null
ShowObject 7 -1
ObjectMotion
NumChannels 9
Channel 2
{ Envelope
  1
  Key 99 0 0 0 0 0 0 0 0
  Behaviors 1 1
}
PivotPosition 9 9 9

AddBone 4000000
BoneName Bone
BoneRestPosition 0 0 0
BoneMotion
NumChannels 9
Channel 3
{ Envelope
  1
  Key 77 0 0 0 0 0 0 0 0
  Behaviors 1 1
}

LoadObjectLayer 2 10000003 hammer.lwo
ShowObject 7 -1
ObjectMotion
NumChannels 6
Channel 5
{ Envelope
  1
  Key 0.5 0 3 0 0 0 0 0 0
  Behaviors 1 1
}

AmbientColor 1 1 1
AmbientIntensity 0.05

AddLight 20000000
LightName Light
ShowLight 0 7
LightMotion
NumChannels 9
Channel 0
{ Envelope
  1
  Key 2 0 0 0 0 0 0 0 0
  Behaviors 1 1
}
LightColor 0.94 0.42 0.07
LightIntensity 1
LightType 1

AddLight 20000001
LightName Light (2)
LightMotion
NumChannels 9
LightType 0

AddCamera 30000000
CameraName Camera
ShowCamera 1 7
CameraMotion
NumChannels 6
Channel 0
{ Envelope
  3
  Key 0 0 0 0 0 0 0 0 0
  Key 4 1 0 0 0 0 0 0 0
  Key 8 2 0 0 0 0 0 0 0
  Behaviors 1 1
}
Channel 3
{ Envelope
  1
  Key 3.1415927 0 3 0 0 0 0 0 0
  Behaviors 1 1
}
ZoomFactor 3.2
)";

std::string crlf(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

class LWSLoaderTest : public ::testing::Test {
protected:
    std::string write(const std::string& content, const std::string& name = "scene.lws")
    {
        std::string path = "/tmp/orvo_lws_" + std::to_string(getpid()) + "_" + name;
        std::ofstream(path, std::ios::binary) << content;
        paths_.push_back(path);
        return path;
    }
    void TearDown() override
    {
        for (const std::string& p : paths_)
            std::remove(p.c_str());
    }

private:
    std::vector<std::string> paths_;
};

std::vector<float> keyTimes(const Ref<Envelope>& e)
{
    std::vector<float> t;
    for (const EnvelopeKey* k = e->firstKey(); k; k = k->next)
        t.push_back(k->time);
    return t;
}

void expectScene(const LWSLoader& lws, int first)
{
    ASSERT_GE(lws.itemCount(), first + 6);
    const char* names[] = {"press.lwo:1", "press.lwo:2", "hammer.lwo:2", "Light", "Light", "Camera"};
    const int layers[] = {1, 2, 2, -1, -1, -1};
    const int counts[] = {9, 9, 6, 9, 9, 6};
    for (int i = 0; i < 6; ++i) {
        const LwsItem& item = lws.item(first + i);
        EXPECT_EQ(item.name, names[i]) << "item " << i;
        EXPECT_EQ(item.layer, layers[i]) << "item " << i;
        EXPECT_EQ(item.channelCount, counts[i]) << "item " << i;
    }

    // Object layer 1: channels 0 and 4 only, and its pivot.
    const LwsItem& press = lws.item(first);
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(static_cast<bool>(press.channels[c]), c == 0 || c == 4) << "channel " << c;
    EXPECT_EQ(press.pivot, Vector3(0.0f, 0.9014588f, -1.25f));

    const Envelope& ch0 = *press.channels[0];
    ASSERT_EQ(ch0.keyCount(), 2);
    const EnvelopeKey* k = ch0.lastKey();
    EXPECT_EQ(k->value, -0.25f);
    EXPECT_EQ(k->time, 2.5f);
    EXPECT_EQ(k->shape, KeyShape::Hermite);
    EXPECT_EQ(k->tension, 0.5f);
    EXPECT_EQ(k->continuity, -0.5f);
    EXPECT_EQ(k->bias, 0.25f);
    EXPECT_EQ(k->params[0], 1.0f);
    EXPECT_EQ(k->params[1], 2.0f);
    EXPECT_EQ(k->params[2], 3.0f);
    EXPECT_EQ(k->params[3], 0.0f) << "absent from the line";

    // Channel 4: keys in time order, behaviours 1 and 2; a key with only
    // value, time and shape leaves the rest 0.
    const Ref<Envelope>& ch4 = press.channels[4];
    EXPECT_EQ(keyTimes(ch4), (std::vector<float>{1.5f, 4.0f}));
    EXPECT_EQ(ch4->preBehaviour(), Behaviour::Constant);
    EXPECT_EQ(ch4->postBehaviour(), Behaviour::Repeat);
    const EnvelopeKey* short_ = ch4->firstKey();
    EXPECT_EQ(short_->value, 0.07f);
    EXPECT_EQ(short_->shape, KeyShape::Stepped);
    EXPECT_EQ(short_->tension, 0.0f);
    EXPECT_EQ(short_->continuity, 0.0f);
    EXPECT_EQ(short_->bias, 0.0f);
    for (float p : short_->params)
        EXPECT_EQ(p, 0.0f);

    // Layer 2: channel 1 with behaviours 3 and 4; the null object's and
    // the bone's channels and pivot went nowhere.
    const LwsItem& layer2 = lws.item(first + 1);
    EXPECT_TRUE(layer2.channels[1]);
    EXPECT_EQ(layer2.channels[1]->preBehaviour(), Behaviour::Oscillate);
    EXPECT_EQ(layer2.channels[1]->postBehaviour(), Behaviour::OffsetRepeat);
    EXPECT_FALSE(layer2.channels[2]);
    EXPECT_FALSE(layer2.channels[3]);
    EXPECT_EQ(layer2.pivot, Vector3(0, 0, 0));
    const LwsItem& hammer = lws.item(first + 2);
    EXPECT_FALSE(hammer.channels[2]);
    EXPECT_FALSE(hammer.channels[3]);
    ASSERT_TRUE(hammer.channels[5]);
    EXPECT_EQ(hammer.channels[5]->firstKey()->value, 0.5f);

    // The lights: the first with channel 0, the second with none.
    EXPECT_EQ(lws.item(first + 3).channels[0]->firstKey()->value, 2.0f);
    for (const Ref<Envelope>& e : lws.item(first + 4).channels)
        EXPECT_FALSE(e);

    // The camera's channels, in seconds as written.
    const LwsItem& camera = lws.item(first + 5);
    EXPECT_EQ(keyTimes(camera.channels[0]), (std::vector<float>{0, 1, 2}));
    EXPECT_FLOAT_EQ(camera.channels[0]->evaluate(1.5f), 6.0f);
    EXPECT_EQ(camera.channels[3]->firstKey()->value, 3.1415927f);
}

TEST_F(LWSLoaderTest, ReadsItemsChannelsAndPivotsWithCrlfLineEnds)
{
    auto lws = makeRef<LWSLoader>();
    ASSERT_TRUE(lws->load(write(crlf(kScene)))) << lws->error();
    EXPECT_EQ(lws->itemCount(), 6);
    expectScene(*lws, 0);
    EXPECT_TRUE(lws->warnings().empty()) << lws->warnings().front();
}

TEST_F(LWSLoaderTest, LineEndsDoNotMatter)
{
    // Plain LF; CRLF; and blank lines with leading blanks everywhere.
    std::string indented;
    for (char c : std::string(kScene)) {
        indented += c;
        if (c == '\n')
            indented += "\n \t  ";
    }
    for (const std::string& text : {std::string(kScene), crlf(kScene), crlf(indented)}) {
        LWSLoader lws;
        ASSERT_TRUE(lws.load(write(text)));
        EXPECT_EQ(lws.itemCount(), 6);
        expectScene(lws, 0);
    }
}

TEST_F(LWSLoaderTest, BytesInMemoryReadAsTheFileDoes)
{
    const std::string text = crlf(kScene);
    LWSLoader lws;
    ASSERT_TRUE(lws.loadFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "memory.lws"));
    EXPECT_EQ(lws.itemCount(), 6);
    expectScene(lws, 0);

    // No bytes at all: refused with the name, not read past.
    LWSLoader empty;
    EXPECT_FALSE(empty.loadFromMemory(nullptr, 0, "empty.lws"));
    EXPECT_NE(empty.error().find("empty.lws"), std::string::npos);
}

TEST_F(LWSLoaderTest, TwoFilesAppendToOneList)
{
    const std::string second = "LWSC\n3\nAddCamera\nNumChannels 6\nChannel 1\n{ Envelope\n 1\n Key 7 0 0\n}\n";
    LWSLoader lws;
    ASSERT_TRUE(lws.load(write(crlf(kScene), "a.lws")));
    ASSERT_TRUE(lws.load(write(second, "b.lws")));
    ASSERT_EQ(lws.itemCount(), 7);
    expectScene(lws, 0);
    EXPECT_EQ(lws.item(6).name, "Camera");
    EXPECT_EQ(lws.item(6).channels[1]->firstKey()->value, 7.0f);
    EXPECT_EQ(lws.item(6).channels[1]->firstKey()->shape, KeyShape::TCB);
}

TEST_F(LWSLoaderTest, RejectsMissingAndForeignFiles)
{
    LWSLoader lws;
    ASSERT_TRUE(lws.load(write(kScene)));
    EXPECT_FALSE(lws.load("/nonexistent/scene.lws"));
    EXPECT_NE(lws.error().find("/nonexistent/scene.lws"), std::string::npos);
    EXPECT_EQ(lws.itemCount(), 6) << "a file that cannot be opened leaves the items";

    for (const std::string& text : {std::string("LWO2\nAddCamera\n"), std::string(""), std::string("\nLWSC\n"),
                                    std::string("LWS\n")}) {
        ASSERT_TRUE(lws.load(write(kScene)));
        EXPECT_FALSE(lws.load(write(text, "foreign.lws"))) << text;
        EXPECT_EQ(lws.itemCount(), 0) << "a file without the signature empties the items";
        EXPECT_FALSE(lws.error().empty());
    }
}

TEST_F(LWSLoaderTest, NamesAndNumbersFromUnusualLines)
{
    const std::string text = std::string("LWSC\n3\n") +
        // A layer line without the item id, as older versions write it.
        "LoadObjectLayer 3 Objects/a b/c d.lwo\n" +
        // No number after the keyword: layer 0; no directory: the last word.
        "LoadObjectLayer Objects.lwo\n" +
        // Numbers with a sign, in exponent form and in a comma locale's
        // notation (which stops the reading).
        "NumChannels +3\n"
        "PivotPosition -1e-1 +2.5 3,5\n"
        // "Channel" needs its blank to count; without a number it is
        // channel 0.
        "Channel\t\n"
        "Channel \n"
        "{ Envelope\n  1\n  Key 1 2 70000\n}\n"
        "AddLight\n"
        "Channel 8\n"
        "{ Envelope\n  1\n  Behaviors -1 65535\n}\n";
    LWSLoader lws;
    ASSERT_TRUE(lws.load(write(text)));
    ASSERT_EQ(lws.itemCount(), 3);
    EXPECT_EQ(lws.item(0).name, "c d.lwo:3");
    EXPECT_EQ(lws.item(1).name, "Objects.lwo:0");
    EXPECT_EQ(lws.item(1).layer, 0);
    EXPECT_EQ(lws.item(1).channelCount, 3);
    EXPECT_EQ(lws.item(1).pivot, Vector3(-0.1f, 2.5f, 3.0f));
    ASSERT_TRUE(lws.item(1).channels[0]);
    // 70000 read as a 16-bit number wraps to 4464.
    EXPECT_EQ(static_cast<int32_t>(lws.item(1).channels[0]->firstKey()->shape), 4464);
    // Behaviours are 16-bit numbers, sign-extended.
    EXPECT_EQ(static_cast<int32_t>(lws.item(2).channels[8]->preBehaviour()), -1);
    EXPECT_EQ(static_cast<int32_t>(lws.item(2).channels[8]->postBehaviour()), -1);
}

TEST_F(LWSLoaderTest, ChannelWithoutEnvelopeBlockStaysEmpty)
{
    // The line after "Channel" is used up even when it is no block opener.
    const std::string text = "LWSC\n3\nAddCamera\nChannel 2\nAddLight\nChannel 1\n{ Envelope\n 0\n}\n";
    LWSLoader lws;
    ASSERT_TRUE(lws.load(write(text)));
    ASSERT_EQ(lws.itemCount(), 1);
    ASSERT_TRUE(lws.item(0).channels[2]);
    EXPECT_EQ(lws.item(0).channels[2]->keyCount(), 0);
    EXPECT_EQ(lws.item(0).channels[2]->evaluate(3.0f), 0.0f);
    EXPECT_TRUE(lws.item(0).channels[1]);
}

TEST_F(LWSLoaderTest, DamagedFilesLoadWhatIsThereAndSayWhatIsWrong)
{
    const std::string longName(100000, 'x');
    const std::string longComment(1 << 20, 'c');
    // A NUL inside a keyword hides it; bytes above 127 are just bytes.
    static const char junkBytes[] = "LWSC\n3\nAdd\0Camera\n\xff\xfe\x01"
                                    "Channel 1\nAddLight\n";
    const std::string junk(junkBytes, sizeof junkBytes - 1);
    struct Case {
        const char* what;
        std::string text;
        int items;
        const char* warning; // part of the warning expected, or null for none
    } const cases[] = {
        {"a line far beyond any fixed buffer",
         "LWSC\n3\n" + longComment + " Channel 3\nLoadObjectLayer 1 Objects/" + longName + ".lwo\n" +
             "PivotPosition 1 2 3" + std::string(5000, ' ') + "\n",
         1, nullptr},
        {"a channel number above 8",
         "LWSC\n3\nAddCamera\nChannel 9\n{ Envelope\n 1\n Key 5 0 0\n}\nChannel 1\n{ Envelope\n 1\n Key 6 0 0\n}\n", 1,
         "channel 9"},
        {"a negative channel number",
         "LWSC\n3\nAddCamera\nChannel -1\n{ Envelope\n 1\n Key 5 0 0\n}\nChannel 1\n{ Envelope\n 1\n Key 6 0 0\n}\n",
         1, "channel -1"},
        {"a channel number beyond any integer",
         "LWSC\n3\nAddCamera\nChannel 99999999999999999999999\n{ Envelope\n 1\n Key 5 0 0\n}\nChannel 1\n"
         "{ Envelope\n 1\n Key 6 0 0\n}\n",
         1, "outside 0-8"},
        {"the file ends inside an envelope block", "LWSC\n3\nAddCamera\nChannel 1\n{ Envelope\n 3\n Key 6 0 0\n Key 7 1 0",
         1, "ends inside an envelope block"},
        {"the file ends after the block opener", "LWSC\n3\nAddCamera\nChannel 1\n{ Envelope\n", 1,
         "ends inside an envelope block"},
        {"the file ends after a channel line", "LWSC\n3\nAddCamera\nChannel 1", 1, "ends after a Channel line"},
        {"a key count that is too large",
         "LWSC\n3\nAddCamera\nChannel 1\n{ Envelope\n 2000000000\n Key 6 0 0\n Key 7 1 0\n}\n", 1,
         "declares 2000000000 keys and holds 2"},
        {"a negative key count", "LWSC\n3\nAddCamera\nChannel 1\n{ Envelope\n -4\n Key 6 0 0\n Key 7 1 0\n}\n", 1,
         "holds 2"},
        {"no key count", "LWSC\n3\nAddCamera\nChannel 1\n{ Envelope\n Key 5 0 0\n Key 6 0 0\n Key 7 1 0\n}\n", 1,
         "holds 2"},
        {"NUL bytes and binary junk", junk, 1, nullptr},
    };
    for (const Case& c : cases) {
        LWSLoader lws;
        ASSERT_TRUE(lws.load(write(c.text))) << c.what;
        EXPECT_EQ(lws.itemCount(), c.items) << c.what;
        if (c.warning) {
            ASSERT_FALSE(lws.warnings().empty()) << c.what;
            EXPECT_NE(lws.warnings().front().find(c.warning), std::string::npos)
                << c.what << ": " << lws.warnings().front();
        } else {
            EXPECT_TRUE(lws.warnings().empty()) << c.what << ": " << lws.warnings().front();
        }
    }

    // What each damaged file still gives.
    LWSLoader lws;
    ASSERT_TRUE(lws.load(write(cases[0].text)));
    EXPECT_EQ(lws.item(0).name, longName + ".lwo:1");
    EXPECT_EQ(lws.item(0).pivot, Vector3(1, 2, 3));

    for (int i : {1, 2, 3}) {
        LWSLoader out;
        ASSERT_TRUE(out.load(write(cases[i].text)));
        // The dropped block's key went nowhere; the next channel is intact.
        EXPECT_FALSE(out.item(0).channels[0]) << cases[i].what;
        ASSERT_TRUE(out.item(0).channels[1]) << cases[i].what;
        EXPECT_EQ(out.item(0).channels[1]->keyCount(), 1) << cases[i].what;
        EXPECT_EQ(out.item(0).channels[1]->firstKey()->value, 6.0f) << cases[i].what;
    }

    LWSLoader cut;
    ASSERT_TRUE(cut.load(write(cases[4].text)));
    EXPECT_EQ(keyTimes(cut.item(0).channels[1]), (std::vector<float>{0, 1})) << "the keys before the end are kept";

    LWSLoader lying;
    ASSERT_TRUE(lying.load(write(cases[7].text)));
    EXPECT_EQ(lying.item(0).channels[1]->keyCount(), 2);

    // Without a count line the first key line is taken as the count.
    LWSLoader uncounted;
    ASSERT_TRUE(uncounted.load(write(cases[9].text)));
    EXPECT_EQ(uncounted.item(0).channels[1]->firstKey()->value, 6.0f);
}

TEST_F(LWSLoaderTest, SceneCutAtAnyByteLoadsWithoutFault)
{
    // Every prefix of the scene: the loader ends, keeps what came before
    // the cut and never invents items.
    const std::string full = crlf(kScene);
    size_t previous = 0;
    for (size_t n = 4; n <= full.size(); ++n) {
        // A new file each time: rewriting one file in place makes the file
        // system flush it on every close.
        const std::string path = write(full.substr(0, n), "cut" + std::to_string(n) + ".lws");
        LWSLoader lws;
        ASSERT_TRUE(lws.load(path)) << n;
        std::remove(path.c_str());
        size_t count = static_cast<size_t>(lws.itemCount());
        ASSERT_LE(count, 6u) << n;
        ASSERT_GE(count, previous) << n;
        previous = count;
    }
    EXPECT_EQ(previous, 6u);
}

} // namespace
