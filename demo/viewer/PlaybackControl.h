#pragma once

#include "core/Ref.h"
#include "sound/Song.h"
#include "viewer/SceneIndex.h"

#include <cstdint>

namespace orvo {

// The viewer's keys while the demo plays. Every one acts on the soundtrack,
// whose position is the beat clock, so picture and music always move
// together: Space (on release) stops and resumes the soundtrack; Left and
// Right (on press, so that a held key keeps seeking) move it 4 beats back or
// on; Page Up and Page Down go to the previous and next scene's first beat;
// Home plays from beat 0. A seek keeps a paused demo paused.
class PlaybackControl {
public:
    static constexpr float kSeekBeats = 4.0f;

    PlaybackControl(corvane::Ref<corvane::Song> soundtrack, SceneIndex scenes);

    // Whether the key was one of the viewer's.
    bool keyDown(int32_t key);
    bool keyUp(int32_t key);

    void togglePause();
    bool paused() const { return paused_; }
    // Moves the soundtrack (and so the beat) to the beat, not before 0.
    void seek(double beat);
    const SceneIndex& scenes() const { return scenes_; }

private:
    double currentBeat() const;

    corvane::Ref<corvane::Song> soundtrack_;
    SceneIndex scenes_;
    bool paused_ = false;
};

} // namespace orvo
