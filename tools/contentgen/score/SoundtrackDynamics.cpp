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
    // Cube world: the groove after the kick enters stays below the scenes
    // that follow; it grows with the flower's layer at 64.
    d.mix(32, 128, -1.5f);
    d.mix(32, 64, -1.0f);
    // The build and stutter into 128 rise into the Cylinder world's
    // downbeat without outshouting the peak still to come.
    d.mix(116, 128, -3.0f, 4.0);
    // Cylinder world and Maskiner: the full groove, a step below the peak.
    d.mix(128, 192, -1.0f);
    d.mix(192, 256, -1.5f);
    // Electric chair: held back until the build from 320 into the climax.
    d.mix(256, 320, -0.5f);
    // Cathedral: the breakdown.
    d.mix(336, 384, -1.5f);
    // Flowers: melodic, below the peak.
    d.mix(384, 448, -1.0f);
    // Cube stormer: the peak. Everything a little louder, and the sustained
    // layers (choir, pad, lead, arpeggio) more so: they fill the stretch
    // without adding the peaks that drums add.
    d.mix(448, 560, 0.0f);
    d.part(Part::Choir, 448, 560, 8.0f);
    d.part(Part::Pad, 448, 560, 4.0f);
    d.part(Part::Lead, 448, 560, 1.5f);
    d.part(Part::Arp, 448, 560, 3.0f);
    // The kick steps back while the layers around it rise (its low thump
    // carries little of the loudness but most of the peaks), and the clacks
    // of the cube's turns sit behind the groove instead of on top of it.
    d.part(Part::Kick, 448, 560, -4.5f);
    d.part(Part::Metal, 448, 560, -5.0f);
    d.part(Part::Crash, 448, 560, -4.0f);
    d.part(Part::Impact, 448, 560, -2.0f);
    // Outro: winds down.
    d.mix(560, 640, -0.5f);

    // Hits that land on the kick all through the track: the section
    // impacts, crashes and tom fills are felt more than measured, and the
    // hammers of the machines ring on their own.
    d.part(Part::Impact, 0, 640, -3.0f);
    d.part(Part::Crash, 0, 640, -2.0f);
    // The fills and sweeps into Maskiner and the Outro end on a crash, an
    // impact and the kick at once.
    for (double downbeat : {192.0, 560.0}) {
        d.part(Part::Crash, downbeat - 4, downbeat + 2, -5.0f);
        d.part(Part::Impact, downbeat - 4, downbeat + 2, -3.0f);
        d.part(Part::Riser, downbeat - 4, downbeat + 2, -3.0f);
    }
    d.part(Part::Tom, 0, 640, -3.0f);
    // The risers peak on the downbeats they lead into.
    d.part(Part::Riser, 0, 640, -4.0f);
    d.part(Part::Metal, 192, 256, -5.0f);
    d.part(Part::Bass, 192, 252, -2.0f);
    // The jolts of the electric chair.
    d.part(Part::Zap, 256, 336, -3.0f);
    // Five hammers strike together at 252.
    d.part(Part::Metal, 251.9, 254, -4.0f);
    return d;
}

} // namespace

const Dynamics& soundtrackDynamics()
{
    static const Dynamics table = buildSoundtrackDynamics();
    return table;
}

} // namespace contentgen::score
