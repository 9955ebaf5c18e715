// The instruments of the arrangement and their places in the mix: one mixer
// channel per score part.

#include "music/Instruments.h"

namespace contentgen::music {

using score::Part;
using namespace synth;

namespace {

// Wraps a drum patch (kind, decay, tone, level, in that order) in an otherwise default channel.
// Callers set sends and flags after assigning it, because the assignment replaces the whole
// channel.
Channel drum(DrumKind kind, float decay, float tone, float level)
{
    Channel c;
    c.instrument = std::make_unique<DrumInstrument>(DrumPatch{kind, decay, tone, level});
    return c;
}

Channel subtractive(const SubtractivePatch& patch)
{
    Channel c;
    c.instrument = std::make_unique<SubtractiveInstrument>(patch);
    return c;
}

// Each patch starts from SubtractivePatch's defaults and overrides only the fields it names. A
// field left unset here, such as the bass's vibrato or filter attack, keeps its default.
SubtractivePatch bassPatch()
{
    SubtractivePatch p;
    p.osc[0] = {Wave::Saw, 0.0f, 0.0f, 0.55f, 0.0f};
    p.osc[1] = {Wave::Sine, -12.0f, 0.0f, 0.7f, 0.0f};
    p.cutoffHz = 380.0f;
    p.resonance = 0.3f;
    p.keyTrack = 0.3f;
    p.filterEnvOctaves = 2.6f;
    p.fDecay = 0.16f;
    p.aAttack = 0.002f;
    p.aDecay = 0.3f;
    p.aSustain = 0.85f;
    p.aRelease = 0.05f;
    p.drive = 0.35f;
    p.level = 0.55f;
    return p;
}

SubtractivePatch padPatch()
{
    SubtractivePatch p;
    p.osc[0] = {Wave::Saw, 0.0f, -11.0f, 0.5f, -0.8f};
    p.osc[1] = {Wave::Saw, 0.0f, 0.0f, 0.4f, 0.0f};
    p.osc[2] = {Wave::Saw, 0.0f, 10.0f, 0.5f, 0.8f};
    p.cutoffHz = 1500.0f;
    p.resonance = 0.15f;
    p.keyTrack = 0.3f;
    p.filterEnvOctaves = 0.6f;
    p.fAttack = 0.6f;
    p.fDecay = 2.0f;
    p.fSustain = 0.3f;
    p.fRelease = 0.8f;
    p.aAttack = 0.35f;
    p.aDecay = 1.0f;
    p.aSustain = 1.0f;
    p.aRelease = 0.7f;
    p.vibratoHz = 0.3f;
    p.vibratoCents = 5.0f;
    p.vibratoDelay = 0.0f;
    p.level = 0.075f;
    p.velocityToCutoff = 0.5f;
    return p;
}

SubtractivePatch arpPatch()
{
    SubtractivePatch p;
    p.osc[0] = {Wave::Square, 0.0f, 0.0f, 0.45f, -0.3f};
    p.osc[1] = {Wave::Saw, 0.0f, 7.0f, 0.45f, 0.3f};
    p.cutoffHz = 1100.0f;
    p.resonance = 0.4f;
    p.keyTrack = 0.5f;
    p.filterEnvOctaves = 2.2f;
    p.fDecay = 0.11f;
    p.aAttack = 0.002f;
    p.aDecay = 0.18f;
    p.aSustain = 0.25f;
    p.aRelease = 0.08f;
    p.level = 0.19f;
    return p;
}

SubtractivePatch leadPatch()
{
    SubtractivePatch p;
    p.osc[0] = {Wave::Saw, 0.0f, -13.0f, 0.45f, -0.5f};
    p.osc[1] = {Wave::Saw, 0.0f, 13.0f, 0.45f, 0.5f};
    p.osc[2] = {Wave::Square, -12.0f, 0.0f, 0.3f, 0.0f};
    p.osc[3] = {Wave::Saw, 12.0f, 4.0f, 0.15f, 0.0f};
    p.cutoffHz = 2400.0f;
    p.resonance = 0.25f;
    p.keyTrack = 0.4f;
    p.filterEnvOctaves = 1.4f;
    p.fDecay = 0.35f;
    p.fSustain = 0.35f;
    p.aAttack = 0.004f;
    p.aDecay = 0.5f;
    p.aSustain = 0.8f;
    p.aRelease = 0.22f;
    p.vibratoHz = 5.5f;
    p.vibratoCents = 14.0f;
    p.vibratoDelay = 0.25f;
    p.drive = 0.15f;
    p.level = 0.21f;
    return p;
}

// As in the lead, the two saws' third and fifth values mirror each other (-10/+10 and -0.6/+0.6).
// An amplitude sustain of 0 lets each note fade out even while it is held.
SubtractivePatch stabPatch()
{
    SubtractivePatch p;
    p.osc[0] = {Wave::Saw, 0.0f, -10.0f, 0.5f, -0.6f};
    p.osc[1] = {Wave::Saw, 0.0f, 10.0f, 0.5f, 0.6f};
    p.cutoffHz = 900.0f;
    p.resonance = 0.3f;
    p.keyTrack = 0.4f;
    p.filterEnvOctaves = 3.0f;
    p.fDecay = 0.22f;
    p.aAttack = 0.002f;
    p.aDecay = 0.5f;
    p.aSustain = 0.0f;
    p.aRelease = 0.3f;
    p.level = 0.15f;
    return p;
}

// The only patch that sets noise and glide, and its drive of 0.8 is the highest among these
// patches.
SubtractivePatch buzzPatch()
{
    SubtractivePatch p;
    p.osc[0] = {Wave::Saw, 0.0f, 0.0f, 0.5f, 0.0f};
    p.osc[1] = {Wave::Square, 0.0f, 9.0f, 0.4f, 0.0f};
    p.osc[2] = {Wave::Sine, -12.0f, 0.0f, 0.6f, 0.0f};
    p.noise = 0.05f;
    p.cutoffHz = 700.0f;
    p.resonance = 0.45f;
    p.keyTrack = 0.4f;
    p.filterEnvOctaves = 2.5f;
    p.fDecay = 0.14f;
    p.fSustain = 0.15f;
    p.aAttack = 0.002f;
    p.aDecay = 0.3f;
    p.aSustain = 0.8f;
    p.aRelease = 0.06f;
    p.drive = 0.8f;
    p.glideFromSemis = -1.0f;
    p.glideTime = 0.03f;
    p.level = 0.36f;
    return p;
}

} // namespace

// Builds one channel per score part. renderScore adds the channels in Part order, so a channel's
// index in the mixer equals the part's numeric value, and the dynamics table addresses it that
// way. Only the kick is marked key, and no drum channel sets duck. Every melodic part except stab
// and bell sets duck.
Channel makeChannel(Part part)
{
    Channel c;
    switch (part) {
    case Part::Kick:
        c = drum(DrumKind::Kick, 0.42f, 0.4f, 0.68f);
        c.key = true;
        c.rhythm = true;
        c.drumBus = true;
        c.plateSend = 0.02f;
        break;
    case Part::Snare:
        c = drum(DrumKind::Snare, 0.2f, 0.5f, 0.35f);
        c.rhythm = true;
        c.drumBus = true;
        c.plateSend = 0.3f;
        break;
    case Part::Clap:
        c = drum(DrumKind::Clap, 0.22f, 0.5f, 0.39f);
        c.rhythm = true;
        c.drumBus = true;
        c.plateSend = 0.35f;
        break;
    case Part::ClosedHat:
        c = drum(DrumKind::ClosedHat, 0.2f, 0.5f, 0.7f);
        c.rhythm = true;
        c.drumBus = true;
        c.plateSend = 0.05f;
        break;
    case Part::OpenHat:
        c = drum(DrumKind::OpenHat, 0.32f, 0.5f, 0.45f);
        c.rhythm = true;
        c.drumBus = true;
        c.plateSend = 0.08f;
        break;
    case Part::Tom:
        c = drum(DrumKind::Tom, 0.35f, 0.5f, 0.35f);
        c.drumBus = true;
        c.plateSend = 0.3f;
        break;
    case Part::Crash:
        // The crash's decay of 2.4 is the longest of the drum patches.
        c = drum(DrumKind::Crash, 2.4f, 0.5f, 0.22f);
        c.hallSend = 0.15f;
        break;
    case Part::Metal:
        c = drum(DrumKind::Metal, 1.4f, 0.6f, 0.32f);
        c.plateSend = 0.25f;
        c.hallSend = 0.15f;
        c.delaySend = 0.12f;
        break;
    case Part::Impact:
        c = drum(DrumKind::Impact, 1.8f, 0.5f, 0.3f);
        c.drumBus = true;
        c.hallSend = 0.3f;
        break;
    case Part::Riser:
        c = drum(DrumKind::Riser, 1.0f, 0.6f, 0.35f);
        c.hallSend = 0.2f;
        c.delaySend = 0.1f;
        break;
    case Part::Chuff:
        c = drum(DrumKind::Chuff, 0.09f, 0.4f, 0.9f);
        c.rhythm = true;
        c.plateSend = 0.25f;
        break;
    case Part::Zap:
        c = drum(DrumKind::Zap, 0.35f, 0.5f, 0.3f);
        c.delaySend = 0.25f;
        c.plateSend = 0.2f;
        break;
    case Part::Tick:
        // The tick's decay of 0.015 is the shortest of the drum patches.
        c = drum(DrumKind::Tick, 0.015f, 0.5f, 0.7f);
        c.rhythm = true;
        c.delaySend = 0.15f;
        break;
    case Part::Bass:
        c = subtractive(bassPatch());
        c.duck = 0.7f;
        c.rhythm = true;
        break;
    case Part::Pad:
        c = subtractive(padPatch());
        c.duck = 0.4f;
        c.hallSend = 0.3f;
        break;
    case Part::Arp:
        c = subtractive(arpPatch());
        c.duck = 0.35f;
        c.rhythm = true;
        c.delaySend = 0.35f;
        c.plateSend = 0.1f;
        break;
    case Part::Lead:
        c = subtractive(leadPatch());
        c.duck = 0.35f;
        c.delaySend = 0.22f;
        c.hallSend = 0.18f;
        break;
    case Part::Stab:
        c = subtractive(stabPatch());
        c.delaySend = 0.25f;
        c.hallSend = 0.35f;
        break;
    // Choir and bell build their instrument directly on the default channel instead of assigning a
    // whole new channel.
    case Part::Choir: {
        ChoirPatch p;
        p.attack = 0.8f;
        p.release = 2.5f;
        p.level = 0.045f;
        c.instrument = std::make_unique<ChoirInstrument>(p);
        c.duck = 0.45f;
        c.hallSend = 0.6f;
        break;
    }
    case Part::Bell: {
        FmPatch p;
        p.ratio = 3.5f;
        p.index = 3.0f;
        p.indexDecay = 1.2f;
        p.decay = 2.5f;
        p.release = 1.0f;
        p.second = 0.2f;
        p.detuneCents = 6.0f;
        p.level = 0.2f;
        c.instrument = std::make_unique<FmInstrument>(p);
        c.delaySend = 0.3f;
        c.hallSend = 0.3f;
        break;
    }
    case Part::Buzz:
        c = subtractive(buzzPatch());
        c.duck = 0.55f;
        c.rhythm = true;
        c.plateSend = 0.1f;
        break;
    // Count is not a real part, so it returns a default channel whose instrument pointer is empty.
    case Part::Count:
        break;
    }
    return c;
}

// Hats have fixed positions, and parts not listed sit in the centre. Ticks, chuffs and zaps
// alternate by index. renderScore passes the event's position in the whole event list as that
// index, so inserting any earlier event shifts which side the later ones take.
float panFor(const score::Event& e, size_t index)
{
    switch (e.part) {
    case Part::ClosedHat:
        return 0.3f;
    case Part::OpenHat:
        return -0.25f;
    case Part::Tick:
        // Even indices go left and odd ones go right: index 4 gives -0.5 and index 5 gives 0.5.
        return index % 2 ? 0.5f : -0.5f;
    case Part::Chuff:
        return index % 2 ? 0.35f : -0.35f;
    case Part::Tom:
        // Note 49 sits in the centre, and each semitone moves the pan by 0.08: note 54 gives 0.4
        // and note 44 gives -0.4.
        return (e.note - 49.0f) * 0.08f;
    case Part::Metal:
        // Tags 0 to 4 map to -0.6, -0.3, 0, 0.3 and 0.6, and any other tag plays in the centre.
        return e.tag >= 0 && e.tag < 5 ? (e.tag - 2) * 0.3f : 0.0f; // the hammers stand in a row
    case Part::Zap:
        // Cycles left, right, centre: index 6 gives -0.4, index 7 gives 0.4 and index 8 gives 0.
        return index % 3 == 0 ? -0.4f : (index % 3 == 1 ? 0.4f : 0.0f);
    default:
        return 0.0f;
    }
}

// renderScore multiplies the Brightness lane at each note's beat by this factor. Pad, arp and stab
// take the full automation, lead, bass and buzz take half, and every other part takes none, which
// leaves their brightness at 0.
float brightnessScale(Part part)
{
    switch (part) {
    case Part::Pad:
    case Part::Arp:
    case Part::Stab:
        return 1.0f;
    case Part::Lead:
    case Part::Bass:
    case Part::Buzz:
        return 0.5f;
    default:
        return 0.0f;
    }
}

} // namespace contentgen::music
