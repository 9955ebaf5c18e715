#pragma once

#include <cmath>
#include <cstdint>

namespace orvo {

// Music time cut into fixed steps, the same for every frame rate: step k
// ends at k / kStepsPerBeat beats. A simulation that owns a clock runs one
// step for every step end it passes on its way to the frame's time, so
// that the state at a time depends on that time alone, not on how many
// frames led there or how far apart they were. A frame between two step
// ends shows the state of the last one.
//
//     StepClock clock;
//     clock.setAt(sceneStart);          // at the start, before any step
//     float t;
//     while (clock.next(frameTime, &t))
//         simulateOneStep(t);
class StepClock {
public:
    static constexpr int32_t kStepsPerBeat = 30;
    // The length of one step, in beats.
    static constexpr float kStep = 1.0f / static_cast<float>(kStepsPerBeat);

    // The last step that ends at or before the time. A time within a
    // thousandth of a step below a step's end counts as that end, so that
    // two runs whose frame times round differently agree.
    static int64_t stepAt(float time)
    {
        return static_cast<int64_t>(std::floor(static_cast<double>(time) * kStepsPerBeat + 1e-3));
    }
    // The time at which step k ends.
    static float timeOf(int64_t k) { return static_cast<float>(static_cast<double>(k) / kStepsPerBeat); }

    // Puts the clock at the time: the steps ending after it are still to run.
    void setAt(float time) { step_ = stepAt(time); }
    // When a step ends after the clock and at or before the time: moves the
    // clock to it, gives its end time, and returns true. A time at or
    // before the clock gives no step (the clock never runs backwards).
    bool next(float time, float* stepTime)
    {
        if (step_ >= stepAt(time))
            return false;
        ++step_;
        *stepTime = timeOf(step_);
        return true;
    }
    // The end time of the last step run (or of the step set by setAt).
    float time() const { return timeOf(step_); }
    int64_t step() const { return step_; }

private:
    int64_t step_ = 0;
};

// A simulation a scene rewinds: the scene saves each one's state once it is
// built, and goes back to it (with the clock at the scene's first beat)
// before it plays from its start or from a beat before the last one shown.
class Simulation {
public:
    virtual ~Simulation() = default;
    // Remembers the present state as the one rewind goes back to.
    virtual void saveStart() = 0;
    // Back to the saved state, with no step run after `start`.
    virtual void rewind(float start) = 0;
};

} // namespace orvo
