// The soundtrack's arrangement, scene by scene. Beats are global (beat 0 is
// the first sample of the file); every bar is 4 beats.

#include "score/Writer.h"

namespace contentgen::score {

namespace {

using namespace chords;

// The main theme, eight bars over Dm Bb F C Dm Bb Gm A.
const std::vector<MelodyNote> kTheme = {
    {0, 0.75, 69},    {0.75, 0.75, 74}, {1.5, 0.5, 76},   {2, 1.5, 77},     {3.5, 0.5, 76},
    {4, 0.75, 74},    {4.75, 0.75, 77}, {5.5, 0.5, 74},   {6, 2, 70},
    {8, 0.75, 72},    {8.75, 0.75, 77}, {9.5, 0.5, 79},   {10, 1.5, 81},    {11.5, 0.5, 79},
    {12, 0.75, 76},   {12.75, 0.75, 79}, {13.5, 0.5, 77}, {14, 1, 76},      {15, 1, 72},
    {16, 0.75, 69},   {16.75, 0.75, 74}, {17.5, 0.5, 76}, {18, 1.5, 77},    {19.5, 0.5, 76},
    {20, 0.75, 74},   {20.75, 0.75, 77}, {21.5, 0.5, 82}, {22, 2, 81},
    {24, 0.75, 79},   {24.75, 0.75, 77}, {25.5, 0.5, 76}, {26, 1.5, 74},    {27.5, 0.5, 70},
    {28, 1, 73},      {29, 1, 76},      {30, 2, 69},
};

std::vector<MelodyNote> firstHalf(const std::vector<MelodyNote>& m)
{
    std::vector<MelodyNote> out;
    for (const MelodyNote& n : m)
        if (n.beat < 16)
            out.push_back(n);
    return out;
}

// Drum steps, one bar of sixteenths each.
const char* const kFour = "X---X---X---X---";
const char* const kBackbeat = "----X-------X---";
const char* const kHatOff = "--7---7---7---7-";
const char* const kHat16 = "3735373537353735";
const char* const kHat16Busy = "4848484848484858";
const char* const kOpenOff = "--6---6---6---6-";
const char* const kRolling = "-978-978-978-979";  // bass between the kicks
const char* const kOffbeat = "--9---9---9---9-";
const char* const kDrive = "9-7-9-7-9-7-9-79"; // industrial eighths
const char* const kStepTicks = "7-4-6-4-7-4-6-45";
const char* const kChuffs = "--6--6-3--6--6-3";

void impact(Writer& w, double beat, float strength, const char* what)
{
    w.hit(Part::Impact, beat, strength, 31.0f, 1.0);
    w.hit(Part::Crash, beat, strength);
    w.score().addAccent(beat, strength, what);
}

void crash(Writer& w, double beat, float velocity, const char* what)
{
    w.hit(Part::Crash, beat, velocity);
    w.score().addAccent(beat, velocity * 0.8f, what);
}

void tomFill(Writer& w, double beat, float velocity)
{
    const float notes[8] = {55, 55, 52, 52, 48, 48, 45, 43};
    for (int i = 0; i < 8; ++i)
        w.hit(Part::Tom, beat + 0.25 * i, velocity * (0.7f + 0.04f * i), notes[i]);
}

// Cube world, 0-128: pad and arpeggio with the filter opening; the kick at
// 32 with the crosses, a new layer at 64 with the flower, the road at 22,
// the stutter over 124-128.
void cubeWorld(Writer& w)
{
    Score& s = w.score();
    w.progression(0, 128, {Dm, Bb, F, C});
    impact(w, 0, 0.8f, "opening");
    w.pad(Part::Pad, 0, 128, 0.8f);
    w.arp(Part::Arp, 0, 124, 0.75f);
    s.addPoint(Lane::Brightness, 0, -2.6f);
    s.addPoint(Lane::Brightness, 32, -1.6f);
    s.addPoint(Lane::Brightness, 64, -0.9f);
    s.addPoint(Lane::Brightness, 112, 0.0f);
    s.addPoint(Lane::Brightness, 128, 0.3f);
    w.pattern(Part::Tick, 8, 32, "7---4---6---4-3-", 0.35f, 96.0f);

    // The road draws itself in at 22.
    w.riser(18, 22, 0.35f);
    w.hit(Part::Bell, 22, 0.7f, 81.0f, 2.0);
    crash(w, 22, 0.45f, "road");

    // Crosses: kick, bass and hats.
    crash(w, 32, 0.8f, "crosses");
    w.pattern(Part::Kick, 32, 120, kFour, 0.9f, 29.0f);
    w.bass(Part::Bass, 32, 64, kOffbeat, 0.8f);
    w.pattern(Part::ClosedHat, 32, 64, kHatOff, 0.7f);

    // Flower: clap, sixteenth hats, rolling bass and the theme on bells.
    crash(w, 64, 0.9f, "flower");
    w.pattern(Part::Clap, 64, 120, kBackbeat, 0.8f);
    w.pattern(Part::ClosedHat, 64, 124, kHat16, 0.75f);
    w.bass(Part::Bass, 64, 124, kRolling, 0.85f);
    w.melody(Part::Bell, 64, firstHalf(kTheme), 0.45f, -12);
    w.melody(Part::Bell, 80, firstHalf(kTheme), 0.5f, -12);
    crash(w, 96, 0.8f, "phrase");
    // The road has retracted.
    crash(w, 112, 0.45f, "road gone");
    w.pattern(Part::OpenHat, 96, 120, kOpenOff, 0.6f);
    w.melody(Part::Bell, 96, kTheme, 0.5f, 0);
    tomFill(w, 94, 0.6f);

    // Build and stutter: the rhythm section repeats ever longer slices of
    // itself, like the picture's stepped time (sixteenths, eighths,
    // quarters, halves).
    w.roll(Part::Snare, 120, 124, 0.25, 0.3f, 0.9f, 50.0f);
    w.pattern(Part::Kick, 120, 124, kFour, 1.0f, 29.0f);
    w.riser(116, 128, 0.7f);
    const double slices[4] = {1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2};
    for (int i = 0; i < 4; ++i)
        s.addStutter({124.0 + i, 125.0 + i, slices[i]});
    w.pattern(Part::Kick, 124, 128, kFour, 1.0f, 29.0f);
    w.pattern(Part::ClosedHat, 124, 128, kHat16Busy, 0.8f);
    w.bass(Part::Bass, 124, 128, kRolling, 0.85f);
    w.arp(Part::Arp, 124, 128, 0.75f);
}

// Cylinder world, 128-192: the full groove, a crash on every cylinder
// wave, the logo break at 148-152 and the theme on bells from 160.
void cylinderWorld(Writer& w)
{
    Score& s = w.score();
    w.progression(128, 192, {Dm, Bb, F, C});
    impact(w, 128, 1.0f, "cylinder world");
    w.pad(Part::Pad, 128, 192, 0.75f);
    s.addPoint(Lane::Brightness, 148, 0.3f);
    s.addPoint(Lane::Brightness, 152, 0.1f);
    s.addPoint(Lane::Brightness, 190, 0.4f);
    for (double b : {136.0, 144.0, 152.0, 160.0, 168.0, 176.0, 184.0})
        crash(w, b, b == 152.0 ? 1.0f : 0.85f, "cylinders");
    for (auto [from, to] : {std::pair{128.0, 148.0}, std::pair{152.0, 190.0}}) {
        w.pattern(Part::Kick, from, to, kFour, 1.0f, 29.0f);
        w.pattern(Part::Clap, from, to, kBackbeat, 0.85f);
        w.pattern(Part::ClosedHat, from, to, kHat16, 0.8f);
        w.bass(Part::Bass, from, to, kRolling, 0.8f);
        w.arp(Part::Arp, from, to, 0.65f);
    }
    w.pattern(Part::OpenHat, 168, 190, kOpenOff, 0.6f);
    // Offbeat stabs at the end of every four-bar phrase.
    for (double b = 128; b < 192; b += 16)
        if (b != 144)
            w.pad(Part::Stab, b + 15.5, b + 16, 0.6f, 60, false);
    // Logo: the drums drop out, a stab rings through the reverb.
    w.hit(Part::Stab, 148, 1.0f, 62.0f, 1.5);
    w.hit(Part::Stab, 148, 1.0f, 65.0f, 1.5);
    w.hit(Part::Stab, 148, 1.0f, 69.0f, 1.5);
    w.hit(Part::Stab, 148, 1.0f, 74.0f, 1.5);
    w.hit(Part::Bass, 148, 1.0f, 38.0f, 2.0);
    w.hit(Part::Bell, 148, 0.8f, 86.0f, 3.0);
    s.addAccent(148, 1.0f, "logo");
    w.riser(150, 152, 0.6f);
    w.roll(Part::Snare, 151, 152, 0.125, 0.4f, 0.9f, 50.0f);
    w.melody(Part::Bell, 160, kTheme, 0.6f, 0);
    tomFill(w, 190, 0.8f);
    w.riser(184, 192, 0.7f);
}

// Maskiner, 192-256: industrial. A metal strike on every hammer hit (five
// hammers in turn, three strikes a bar), pistons and clockwork, a swell
// into 206, everything at once at 252 when the particles scatter.
void maskiner(Writer& w)
{
    Score& s = w.score();
    w.progression(192, 256, {Dm, Dm, Bb, C});
    impact(w, 192, 1.0f, "maskiner");
    w.pad(Part::Pad, 192, 252, 0.6f, 50);
    s.addPoint(Lane::Brightness, 192, -0.8f);
    s.addPoint(Lane::Brightness, 250, -0.3f);
    s.addPoint(Lane::Brightness, 256, -0.6f);

    static const float kHammerNotes[5] = {50.0f, 53.0f, 57.0f, 55.0f, 62.0f};
    int strike = 0;
    for (double bar = 192; bar < 248; bar += 4) {
        for (double off : {0.0, 1.5, 3.0}) {
            int hammer = strike++ % 5;
            w.hit(Part::Metal, bar + off, off == 0.0 ? 1.0f : 0.8f, kHammerNotes[hammer], 0.25, hammer);
        }
    }
    // The fifth hammer strikes a beat early: its strikes fill the hand step
    // by step over the beat after each, so that the last one fills it just
    // as the others come down together at 252.
    w.hit(Part::Metal, 251, 1.0f, kHammerNotes[4], 0.25, 4);
    for (int hammer = 0; hammer < 4; ++hammer)
        w.hit(Part::Metal, 252, 1.0f, kHammerNotes[hammer], 0.25, hammer);
    impact(w, 252, 1.0f, "particles scatter");

    w.pattern(Part::Kick, 192, 252, kFour, 1.0f, 28.0f);
    w.pattern(Part::Chuff, 192, 252, kChuffs, 0.8f);
    w.pattern(Part::Tick, 192, 252, kStepTicks, 0.6f, 90.0f);
    w.bass(Part::Bass, 192, 252, kDrive, 1.0f);
    w.pattern(Part::Clap, 206, 252, kBackbeat, 0.9f);
    w.pattern(Part::ClosedHat, 206, 252, kHatOff, 0.7f);
    w.pattern(Part::OpenHat, 224, 252, kOpenOff, 0.6f);
    // The swell at 206: a sweep into a hit that dies away with the flash.
    w.riser(202, 206, 0.8f);
    impact(w, 206, 0.9f, "swell");
    w.pad(Part::Stab, 206, 207, 0.9f, 57, false);
    crash(w, 224, 0.8f, "phrase");
    w.riser(244, 252, 0.75f);
    w.roll(Part::Snare, 248, 252, 0.125, 0.3f, 0.9f, 50.0f);
    // 252-256: the machines wind down, the current hums up.
    w.hit(Part::Buzz, 252, 0.5f, 38.0f, 4.0);
    w.hit(Part::Pad, 252, 0.5f, 50.0f, 4.0);
}

// Electric chair, 256-336: seven rising electric steps as the strips light
// (one every 2/3 beat), the corridor lights switching on, zaps with the
// head's jolts, and a build from 320 into the climax at 336.
void electricChair(Writer& w)
{
    Score& s = w.score();
    w.progression(256, 336, {Dm, Bb, Gm, A});
    s.addPoint(Lane::Brightness, 256, -0.6f);
    s.addPoint(Lane::Brightness, 320, -0.2f);
    s.addPoint(Lane::Brightness, 336, 0.6f);
    static const float kSteps[7] = {50, 52, 53, 55, 57, 58, 60};
    for (int k = 0; k < 7; ++k) {
        double b = 256.0 + k * 2.0 / 3.0;
        w.hit(Part::Buzz, b, 0.6f + 0.05f * k, kSteps[k], k == 6 ? 1.4 : 0.6, k);
        w.hit(Part::Zap, b, 0.7f, kSteps[k] + 12.0f, 0.25, k);
        s.addAccent(b, 0.5f, "strip");
    }
    for (int i = 0; i < 4; ++i)
        w.hit(Part::Chuff, 256.0 + 2 * i, 0.9f, 40.0f, 0.25, i);
    crash(w, 260, 0.9f, "chair lit");
    w.pad(Part::Pad, 256, 336, 0.6f, 55);
    w.pattern(Part::Kick, 260, 334, kFour, 1.0f, 29.0f);
    w.pattern(Part::Snare, 260, 320, kBackbeat, 0.8f, 50.0f);
    w.pattern(Part::ClosedHat, 260, 320, kHat16, 0.75f);
    w.bass(Part::Buzz, 260, 320, kRolling, 0.85f);
    for (double b : {268.0, 272.0, 278.0, 284.0, 288.0, 294.0, 304.0}) {
        w.hit(Part::Zap, b, 1.0f, 45.0f, 0.5);
        s.addAccent(b, 0.7f, "jolt");
    }
    crash(w, 288, 0.8f, "phrase");
    w.arp(Part::Arp, 288, 336, 0.7f);
    w.pattern(Part::Clap, 288, 320, kBackbeat, 0.7f);
    w.pattern(Part::OpenHat, 288, 320, kOpenOff, 0.6f);
    // Build: the flash grows from 320 to the climax.
    crash(w, 320, 0.8f, "flash");
    w.bass(Part::Buzz, 320, 336, "9999999999999999", 0.8f);
    w.roll(Part::Snare, 320, 328, 0.5, 0.4f, 0.6f, 50.0f);
    w.roll(Part::Snare, 328, 332, 0.25, 0.6f, 0.8f, 50.0f);
    w.roll(Part::Snare, 332, 336, 0.125, 0.8f, 1.0f, 50.0f);
    w.pattern(Part::ClosedHat, 320, 336, kHat16Busy, 0.8f);
    w.riser(320, 336, 1.0f);
    // The greetings burst one after another, every six beats from 266: an
    // impact each (tags 10-17), the greeting's last key in the scene file.
    for (int k = 0; k < 8; ++k) {
        const double b = 266.0 + 6.0 * k;
        w.hit(Part::Impact, b, 0.55f + 0.05f * (k % 3), 38.0f, 0.5, 10 + k);
        s.addAccent(b, 0.6f, "greeting");
    }
    // A relay clicks each time a pulse leaves the start of a pipe: pipe j
    // at 256 + j, and every 8 beats after (tags 20-27).
    for (int n = 0; n < 80; ++n)
        w.hit(Part::Tick, 256.0 + n, 0.35f, 84.0f, 0.125, 20 + n % 8);
}

// Cathedral, 336-384: breakdown. Choir, long reverb, half-time drums; the
// chains let go with deep metal clangs.
void cathedral(Writer& w)
{
    Score& s = w.score();
    w.progression(336, 384, {Gm, Dm, Bb, A}, 8.0);
    impact(w, 336, 1.0f, "climax");
    s.addPoint(Lane::Brightness, 337, -0.8f);
    s.addPoint(Lane::Brightness, 376, -0.5f);
    s.addPoint(Lane::HallDecay, 334, 3.5f);
    s.addPoint(Lane::HallDecay, 338, 7.0f);
    s.addPoint(Lane::HallDecay, 380, 7.0f);
    s.addPoint(Lane::HallDecay, 386, 3.5f);
    s.addPoint(Lane::DelayFeedback, 336, 0.5f);
    s.addPoint(Lane::DelayFeedback, 384, 0.35f);
    w.pad(Part::Choir, 336, 384, 0.8f, 55);
    w.pad(Part::Pad, 336, 384, 0.35f, 57, false);
    // A low drum answers the climax as the second worm breaks the floor.
    w.hit(Part::Tom, 338, 0.5f, 40.0f, 0.5);
    s.addAccent(338, 0.4f, "worm");
    w.bass(Part::Bass, 344, 384, "9---------------------------6---", 0.45f, 0, 0.25, 6.0);
    int chain = 0;
    for (double b : {344.0, 352.0, 360.0, 362.0, 366.0, 368.0}) {
        w.hit(Part::Metal, b, 0.8f, 38.0f, 0.25, chain++);
        s.addAccent(b, 0.6f, "chain released");
    }
    // Half time: kick on one, snare on three.
    w.pattern(Part::Kick, 344, 376, "X---------6-----", 0.7f, 29.0f);
    w.pattern(Part::Snare, 344, 376, "--------X-------", 0.75f, 48.0f);
    w.pattern(Part::ClosedHat, 344, 376, "5-3-5-3-5-3-5-3-", 0.55f);
    // The swarms come out on the off-beat after the first release.
    w.hit(Part::Tom, 344.5, 0.6f, 45.0f, 0.5);
    s.addAccent(344.5, 0.5f, "swarm");
    w.arp(Part::Arp, 360, 384, 0.45f, 0.5);
    crash(w, 360, 0.6f, "swarm");
    w.riser(376, 384, 0.7f);
    w.roll(Part::Snare, 380, 384, 0.25, 0.3f, 0.8f, 50.0f);
}

// Flowers, 384-448: melodic. The flowers flash on dotted-quarter steps and
// the bells play them: every eight beats at 0, 1.5, 3 and 4.5 (and once at
// 414).
void flowers(Writer& w)
{
    Score& s = w.score();
    w.progression(384, 448, {Bb, F, C, Dm});
    crash(w, 384, 0.9f, "flowers");
    s.addPoint(Lane::Brightness, 384, -0.4f);
    s.addPoint(Lane::Brightness, 446, 0.2f);
    s.addPoint(Lane::DelayFeedback, 384, 0.45f);
    s.addPoint(Lane::DelayFeedback, 446, 0.45f);
    s.addPoint(Lane::DelayFeedback, 448, 0.35f);
    w.pad(Part::Pad, 384, 448, 0.7f);
    std::vector<double> flashes;
    for (double b = 384; b < 448; b += 8)
        for (double off : {0.0, 1.5, 3.0, 4.5})
            flashes.push_back(b + off);
    flashes.push_back(414);
    static const int kContour[4] = {4, 3, 2, 3};
    int i = 0;
    for (double b : flashes) {
        const Chord* c = s.chordAt(b);
        std::vector<int> t = c->tones();
        int root = 74 + ((c->root - 74) % 12 + 12) % 12 - 12; // root in octave 5
        int notes[6] = {root, root + (t[1] - c->root + 12) % 12, root + (t[2] - c->root + 12) % 12, 0, 0, 0};
        for (int k = 0; k < 3; ++k)
            notes[k + 3] = notes[k] + 12;
        int pick = b == 414 ? 5 : kContour[i++ % 4];
        w.hit(Part::Bell, b, 0.85f, static_cast<float>(notes[pick]), 1.5, 0);
    }
    w.pattern(Part::Kick, 392, 446, kFour, 0.85f, 29.0f);
    w.pattern(Part::ClosedHat, 392, 416, kHatOff, 0.65f);
    w.bass(Part::Bass, 392, 446, kOffbeat, 0.85f);
    w.arp(Part::Arp, 384, 448, 0.55f, 0.5);
    crash(w, 416, 0.8f, "phrase");
    w.pattern(Part::Clap, 416, 446, kBackbeat, 0.75f);
    w.pattern(Part::ClosedHat, 416, 446, kHat16, 0.7f);
    w.riser(440, 448, 0.8f);
    w.roll(Part::Snare, 444, 448, 0.25, 0.4f, 1.0f, 50.0f);
}

// Cube stormer, 448-560: the peak. The theme at full strength, four bursts
// (the particle windows open half a beat after 499, 504, 508 and 512), the
// room appearing after 544.
void cubeStormer(Writer& w)
{
    Score& s = w.score();
    w.progression(448, 560, {Dm, Bb, F, C, Dm, Bb, Gm, A});
    impact(w, 448, 1.0f, "cube stormer");
    s.addPoint(Lane::Brightness, 448, 0.3f);
    s.addPoint(Lane::Brightness, 558, 0.5f);
    w.pad(Part::Pad, 448, 560, 0.8f);
    for (double b = 456; b < 560; b += 8)
        if (b != 496 && b != 544)
            crash(w, b, 0.75f, "phrase");
    w.pattern(Part::Kick, 448, 558, kFour, 1.0f, 29.0f);
    w.pattern(Part::Clap, 448, 558, kBackbeat, 0.95f);
    w.pattern(Part::Snare, 448, 558, kBackbeat, 0.7f, 52.0f);
    w.pad(Part::Choir, 448, 560, 0.6f, 62, false);
    w.pattern(Part::ClosedHat, 448, 558, kHat16Busy, 0.8f);
    w.pattern(Part::OpenHat, 448, 558, kOpenOff, 0.7f);
    w.bass(Part::Bass, 448, 558, kRolling, 1.0f);
    w.arp(Part::Arp, 448, 558, 0.8f);
    w.melody(Part::Lead, 448, kTheme, 0.9f);
    w.melody(Part::Lead, 480, firstHalf(kTheme), 0.95f, 12);
    w.melody(Part::Lead, 512, kTheme, 1.0f);
    w.melody(Part::Lead, 512, kTheme, 0.6f, 12);
    w.melody(Part::Lead, 544, firstHalf(kTheme), 1.0f);
    w.melody(Part::Lead, 544, firstHalf(kTheme), 0.6f, 12);
    // Bursts.
    static const double kBursts[4] = {499.5, 504.5, 508.5, 512.5};
    for (int k = 0; k < 4; ++k) {
        double b = kBursts[k];
        w.hit(Part::Impact, b, 0.9f, 31.0f, 1.0, k);
        w.hit(Part::Crash, b, 0.9f, 60.0f, 0.25, k);
        w.pad(Part::Stab, b, b + 0.5, 1.0f, 60, false);
        s.addAccent(b, 1.0f, "burst");
    }
    w.riser(496, 499.5, 0.6f);
    // Turns of the puzzle cube: a metal clack on each, tagged with the layer
    // that turns (axis * 3 + layer + 1; axis 0 = x, 1 = y, 2 = z, layer -1,
    // 0 or +1). The turns at the bursts turn the face the burst leaves.
    static const int kTurnLayers[9] = {4, 1, 7, 3, 8, 0, 5, 2, 6};
    static const int kBurstLayers[4] = {0, 5, 2, 3}; // faces x -1, y +1, x +1, y -1
    std::vector<double> turns;
    for (double b = 450; b <= 496; b += 2)
        turns.push_back(b);
    for (double b : {502.0, 506.0, 510.0})
        turns.push_back(b);
    for (double b = 516; b <= 528; b += 1)
        turns.push_back(b);
    for (double b = 530; b <= 556; b += 2)
        turns.push_back(b);
    for (size_t i = 0; i < turns.size(); ++i)
        w.hit(Part::Metal, turns[i], 0.55f, 50.0f, 0.25, kTurnLayers[i % 9]);
    for (int k = 0; k < 4; ++k)
        w.hit(Part::Metal, kBursts[k], 0.8f, 50.0f, 0.25, kBurstLayers[k]);
    impact(w, 544, 1.0f, "room");
    tomFill(w, 542, 0.8f);
    tomFill(w, 558, 0.9f);
    w.riser(552, 560, 0.8f);
}

// Outro, 560-632: the layers leave one by one; the spline shapes unfold
// with bells at 600.5, 601.5, 602.5 and 605 and fold back at 620; the last
// chord is struck at 624 and rings past the end.
void outro(Writer& w)
{
    Score& s = w.score();
    w.progression(560, 624, {Dm, Bb, F, C});
    w.progression(624, 632, {Dm}, 8.0);
    crash(w, 560, 1.0f, "outro");
    w.hit(Part::Impact, 560, 0.7f, 31.0f, 1.0);
    s.addPoint(Lane::Brightness, 560, 0.2f);
    s.addPoint(Lane::Brightness, 600, -0.8f);
    s.addPoint(Lane::Brightness, 632, -1.8f);
    s.addPoint(Lane::HallDecay, 600, 3.5f);
    s.addPoint(Lane::HallDecay, 624, 6.0f);
    w.pad(Part::Pad, 560, 624, 0.75f);
    w.pattern(Part::Kick, 560, 592, kFour, 0.9f, 29.0f);
    w.pattern(Part::ClosedHat, 560, 576, kHat16, 0.7f);
    w.pattern(Part::ClosedHat, 576, 600, kHatOff, 0.55f);
    w.bass(Part::Bass, 560, 576, kRolling, 0.85f);
    w.bass(Part::Bass, 576, 592, kOffbeat, 0.7f);
    w.arp(Part::Arp, 560, 592, 0.7f);
    w.arp(Part::Arp, 592, 624, 0.4f, 0.5);
    w.melody(Part::Bell, 560, firstHalf(kTheme), 0.5f, 0);
    crash(w, 576, 0.6f, "phrase");
    int shape = 0;
    for (double b : {600.5, 601.5, 602.5, 605.0}) {
        w.hit(Part::Bell, b, 0.8f, static_cast<float>(shape == 3 ? 81 : 74 + 3 * shape), 2.0, shape);
        s.addAccent(b, 0.5f, "shape");
        ++shape;
    }
    w.hit(Part::Bell, 620, 0.7f, 74.0f, 2.0);
    w.hit(Part::Bell, 620, 0.5f, 69.0f, 2.0);
    s.addAccent(620, 0.4f, "shapes fold");
    // The last chord.
    w.pad(Part::Pad, 624, 632, 0.7f, 57);
    w.pad(Part::Choir, 624, 632, 0.6f, 55, false);
    w.hit(Part::Bell, 624, 0.8f, 74.0f, 8.0);
    w.hit(Part::Bass, 624, 0.55f, 38.0f, 8.0);
    w.hit(Part::Impact, 624, 0.4f, 31.0f, 1.0);
    s.addAccent(624, 0.7f, "last chord");
}

Score buildSoundtrack()
{
    Score s;
    s.setLength(kSongBeats, 6.0);
    s.addSection("Cube world", 0, 128);
    s.addSection("Cylinder world", 128, 192);
    s.addSection("Maskiner", 192, 256);
    s.addSection("Electric chair", 256, 336);
    s.addSection("Cathedral", 336, 384);
    s.addSection("Flowers", 384, 448);
    s.addSection("Cube stormer", 448, 560);
    s.addSection("Outro", 560, 632);
    Writer w(s);
    cubeWorld(w);
    cylinderWorld(w);
    maskiner(w);
    electricChair(w);
    cathedral(w);
    flowers(w);
    cubeStormer(w);
    outro(w);
    s.finish();
    return s;
}

// Loading tune: 56 beats (24 seconds) of pad, slow arpeggio and the theme
// on bells, in D minor; it loops without a seam.
Score buildLoadingTune()
{
    Score s;
    s.setLength(56, 0.0);
    s.addSection("Loading", 0, 56);
    Writer w(s);
    w.progression(0, 56, {Dm, Bb, F, C, Dm, Bb, Gm, A, Dm, Bb, F, C, Gm, A});
    w.pad(Part::Pad, 0, 56, 0.7f);
    w.arp(Part::Arp, 0, 56, 0.45f, 0.5);
    w.melody(Part::Bell, 8, kTheme, 0.4f, -12);
    w.bass(Part::Bass, 0, 56, "9---------------", 0.5f, 0, 0.25, 3.8);
    s.addPoint(Lane::Brightness, 0, -1.2f);
    s.addPoint(Lane::Brightness, 28, -0.6f);
    s.addPoint(Lane::Brightness, 56, -1.2f);
    s.addPoint(Lane::DelayFeedback, 0, 0.45f);
    s.finish();
    return s;
}

} // namespace

const Score& soundtrack()
{
    static const Score score = buildSoundtrack();
    return score;
}

const Score& loadingTune()
{
    static const Score score = buildLoadingTune();
    return score;
}

} // namespace contentgen::score
