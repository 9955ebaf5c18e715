// The soundtrack's arc, fader by fader. The whole-mix rows set each
// stretch's place in the arc; the part rows change the balance inside it
// (which layers carry a scene, which step back). Levels are relative: the
// master brings the whole track to its loudness afterwards, so a quieter
// scene leaves headroom for the loud ones.

#include "score/Dynamics.h"

namespace contentgen::score {

namespace {

Dynamics buildSoundtrackDynamics()
{
    Dynamics d;
    // Cube world: the groove after the kick enters stays well below the
    // scenes that follow; it grows with the flower's layer at 64.
    d.mix(32, 128, -2.8f);
    d.mix(32, 64, -1.0f);
    // The build and stutter into 128 rise into the Cylinder world's
    // downbeat without outshouting the peak still to come.
    d.mix(116, 128, -3.0f, 4.0);
    // Cylinder world, Maskiner and the Electric chair: the full groove, a
    // step below the peak.
    d.mix(128, 192, -2.3f);
    d.mix(192, 256, -1.5f);
    d.mix(256, 336, -1.3f);
    // Electric chair: held back until the build from 320 into the climax.
    d.mix(256, 320, -0.5f);
    // Cathedral: the breakdown.
    d.mix(336, 384, -1.5f);
    // Flowers: melodic, below the peak.
    d.mix(384, 448, -2.5f);
    // Cube stormer: the peak. The sustained layers (choir, pad, lead,
    // arpeggio) rise: they fill the stretch without adding the peaks that
    // drums add.
    d.mix(448, 560, 0.0f);
    d.part(Part::Choir, 448, 560, 5.0f);
    d.part(Part::Pad, 448, 560, 5.5f);
    d.part(Part::Lead, 448, 560, 1.5f);
    d.part(Part::Arp, 448, 560, 3.0f);
    // Every kick, clap and snare there lands on the held chord and the
    // lead: the drums step back (their low thump and snap carry little of
    // the loudness but most of the peaks), and so do the clacks of the
    // cube's turns, the phrase crashes and the hats.
    d.part(Part::Kick, 448, 560, -7.0f);
    d.part(Part::Clap, 448, 560, -1.5f);
    d.part(Part::Snare, 448, 560, -1.5f);
    d.part(Part::ClosedHat, 448, 560, -3.0f);
    d.part(Part::Metal, 448, 560, -7.0f);
    d.part(Part::Crash, 448, 560, -7.0f);
    d.part(Part::Impact, 448, 560, -2.0f);
    // The opening hit and the first burst arrive on the top of a sweep.
    d.part(Part::Impact, 447.9, 450, -2.0f);
    d.part(Part::Riser, 444, 449, -3.0f);
    d.part(Part::Riser, 496, 500, -3.0f);
    // The doubled theme from 512 to 544 rides a decibel and a half lower.
    d.part(Part::Lead, 512, 544, -1.5f, 1.0, 1.0);
    // The tom fill into the room at 544 meets the backbeat at 543: the
    // fill steps back, and for that beat so do the drums and the chord
    // under it.
    d.part(Part::Tom, 542, 544, -3.0f);
    d.part(Part::Tom, 542.75, 543.5, -3.0f);
    d.part(Part::Clap, 542.5, 543.5, -6.0f);
    d.part(Part::Snare, 542.5, 543.5, -6.0f);
    d.part(Part::Kick, 542.5, 543.5, -3.0f);
    d.part(Part::Pad, 542.75, 543.5, -2.0f, 0.25, 0.25);
    d.part(Part::Choir, 542.75, 543.5, -2.0f, 0.25, 0.25);
    // Beat 532 stacks the kick and the backbeat on the theme's top note:
    // the chord under it dips for that beat.
    d.part(Part::Pad, 531.75, 532.5, -2.0f, 0.25, 0.25);
    d.part(Part::Choir, 531.75, 532.5, -2.0f, 0.25, 0.25);
    // Outro: winds down.
    d.mix(560, 640, -0.5f);

    // Hits that land on the kick all through the track: the section
    // impacts, crashes and tom fills are felt more than measured, and the
    // clicks of the clockwork and relays are sharp but short.
    d.part(Part::Impact, 0, 640, -3.0f);
    d.part(Part::Crash, 0, 640, -5.0f);
    d.part(Part::Tom, 0, 640, -3.0f);
    d.part(Part::Tick, 0, 640, -6.0f);
    // The risers peak on the downbeats they lead into.
    d.part(Part::Riser, 0, 640, -4.0f);
    // The fills and sweeps into Maskiner and the Outro end on a crash, an
    // impact and the kick at once.
    for (double downbeat : {192.0, 560.0}) {
        d.part(Part::Crash, downbeat - 4, downbeat + 2, -5.0f);
        d.part(Part::Impact, downbeat - 4, downbeat + 2, -3.0f);
        d.part(Part::Riser, downbeat - 4, downbeat + 2, -3.0f);
    }
    // Into Maskiner the tom fill and the first hammer join them.
    d.part(Part::Tom, 188, 193, -4.0f);
    d.part(Part::Metal, 191.9, 194, -4.0f, 0.0, 1.5);
    // Into the Outro the sweep, the impact and the first kick.
    d.part(Part::Riser, 556, 562, -3.0f);
    d.part(Part::Impact, 559.9, 562, -2.0f);
    d.part(Part::Kick, 558, 564, -4.0f, 0.0, 3.0);
    // Maskiner: the hammers ring on their own; the phrase at 224 lands a
    // crash on one.
    d.part(Part::Metal, 192, 256, -7.0f);
    d.part(Part::Bass, 192, 252, -2.0f);
    d.part(Part::Crash, 223.9, 228, -2.0f, 0.0, 2.0);
    d.part(Part::Metal, 223.9, 226, -2.0f, 0.0, 1.0);
    // Five hammers strike together at 252.
    d.part(Part::Metal, 251.9, 254, -4.0f);
    // The jolts of the electric chair, the pistons as it lights up, and the
    // jolt with the phrase crash at 288.
    d.part(Part::Zap, 256, 336, -3.0f);
    d.part(Part::Chuff, 256, 264, -4.0f);
    d.part(Part::Zap, 287.9, 289, -3.0f);
    return d;
}

} // namespace

const Dynamics& soundtrackDynamics()
{
    static const Dynamics table = buildSoundtrackDynamics();
    return table;
}

} // namespace contentgen::score
