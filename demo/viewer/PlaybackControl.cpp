/*
 * Turns viewer keys into soundtrack actions. Seeking and pausing act on the song, and the beat
 * read back from it drives the picture, so no separate clock has to be kept in step.
 */
#include "viewer/PlaybackControl.h"

#include "app/KeyCodes.h"
#include "sound/Audio.h"

namespace orvo {

using namespace corvane;

PlaybackControl::PlaybackControl(Ref<Song> soundtrack, SceneIndex scenes)
    : soundtrack_(std::move(soundtrack)), scenes_(std::move(scenes))
{
}

double PlaybackControl::currentBeat() const
{
    return soundtrack_->updateBeat();
}

bool PlaybackControl::keyDown(int32_t key)
{
    switch (key) {
    case KeyLeft:
        seek(currentBeat() - kSeekBeats);
        return true;
    case KeyRight:
        seek(currentBeat() + kSeekBeats);
        return true;
    case KeyPageUp:
        seek(scenes_.previousStart(static_cast<float>(currentBeat())));
        return true;
    case KeyPageDown: {
        float next = scenes_.nextStart(static_cast<float>(currentBeat()));
        // A negative result is taken as no later scene; the key is still consumed but does
        // nothing.
        if (next >= 0.0f)
            seek(next);
        return true;
    }
    case KeyHome:
        seek(0.0);
        // Home also resumes a paused demo.
        if (paused_)
            togglePause();
        return true;
    case KeySpace:
        return true; // acts on release
    default:
        return false;
    }
}

bool PlaybackControl::keyUp(int32_t key)
{
    if (key != KeySpace)
        return false;
    togglePause();
    return true;
}

void PlaybackControl::togglePause()
{
    if (!soundtrack_)
        return;
    if (paused_) {
        audio::channelPlay(soundtrack_->channel, false);
    } else {
        audio::channelStop(soundtrack_->channel);
    }
    paused_ = !paused_;
}

void PlaybackControl::seek(double beat)
{
    // Negative targets are clamped to 0; for example, Left at beat 2 would give -2.
    if (soundtrack_)
        soundtrack_->seekToBeat(beat < 0.0 ? 0.0 : beat);
}

} // namespace orvo
