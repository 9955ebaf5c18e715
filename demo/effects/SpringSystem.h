#pragma once

#include "core/Object.h"
#include "core/Vector3.h"
#include "effects/StepClock.h"

#include <memory>
#include <vector>

namespace orvo {

using corvane::Vector3;

// The force field a spring system's masses move in.
class SpringForceFunc {
public:
    virtual ~SpringForceFunc() = default;
    virtual Vector3 force(const Vector3& position) = 0;
};

// Moves the two ends of a spring towards its rest length.
class SpringConstraintFunc {
public:
    virtual ~SpringConstraintFunc() = default;
    virtual void constrain(Vector3& a, Vector3& b, float restLength) = 0;
};

// Moves both ends half-way towards the rest length along the line between
// them. Ends that coincide give no direction and are left where they are.
class DefaultSpringConstraintFunc : public SpringConstraintFunc {
public:
    void constrain(Vector3& a, Vector3& b, float restLength) override;
};

// The cathedral chains' field: a constant downward pull with a sideways
// wind that varies with noise along x and z.
class CathedralSpringForceFunc : public SpringForceFunc {
public:
    Vector3 force(const Vector3& position) override;
};

// Point masses integrated with position Verlet over a floor at y = 0, held
// together by distance constraints relaxed once per step. Used for hanging
// chains; it draws nothing itself. It steps on the fixed steps of a
// StepClock (dt = kStep, whatever the frame rate); its owner saves its
// start once built and rewinds it to the scene's first beat.
class SpringSystem : public corvane::Object, public Simulation {
public:
    struct Mass {
        Vector3 restPosition;     // where the mass was added; never changed
        Vector3 position;
        Vector3 previousPosition; // the Verlet history; a pinned mass's anchor
        Vector3 massForce;        // written by applyForces
        bool pinned = false;
    };
    struct Spring {
        int massA = 0; // indices into the mass array
        int massB = 0;
        float restLength = 0.0f;
    };

    // The time step of every step.
    static constexpr float kStep = StepClock::kStep;

    SpringSystem() = default;
    SpringSystem(const SpringSystem&) = delete;
    SpringSystem& operator=(const SpringSystem&) = delete;

    // Takes ownership; the previous functor is deleted. Null removes it.
    void setForceFunc(std::unique_ptr<SpringForceFunc> func) { forceFunc_ = std::move(func); }
    void setConstraintFunc(std::unique_ptr<SpringConstraintFunc> func) { constraintFunc_ = std::move(func); }
    SpringForceFunc* forceFunc() const { return forceFunc_.get(); }
    SpringConstraintFunc* constraintFunc() const { return constraintFunc_.get(); }

    // Appends a mass at rest at position; returns its index.
    int addMass(const Vector3& position, bool pinned);
    // Appends a spring between two masses; -1, and nothing added, when an
    // index is out of range.
    int addSpring(int massA, int massB, float restLength);

    // massForce = forceFunc(position) for every mass; nothing without a
    // force functor.
    void applyForces();
    // One Verlet step with dt(); pinned masses are skipped.
    void integrate();
    // One pass over the springs in order; a pinned end is put back to its
    // anchor after each spring that touches it.
    void satisfyConstraints();
    // The per-frame entry: every fixed step that ends after the last one
    // run and at or before time.
    void step(float time)
    {
        advance(time, [](float) {});
    }
    // As step, calling beforeStep(stepTime) before each step (an owner that
    // releases a mass at a scripted time does it there).
    template <class BeforeStep>
    void advance(float time, BeforeStep&& beforeStep)
    {
        float stepTime = 0.0f;
        while (clock_.next(time, &stepTime)) {
            beforeStep(stepTime);
            stepOnce();
        }
    }
    // One step of kStep: applyForces, integrate, satisfyConstraints.
    void stepOnce();

    // Simulation: the masses (positions, history, pins) as they are; rewind
    // restores them (when saved) and puts the clock at start.
    void saveStart() override;
    void rewind(float start) override;

    std::vector<Mass>& masses() { return masses_; }
    const std::vector<Mass>& masses() const { return masses_; }
    const std::vector<Spring>& springs() const { return springs_; }
    // The end time of the last step run.
    float lastTime() const { return clock_.time(); }
    float dt() const { return dt_; }
    void setDt(float dt) { dt_ = dt; }

private:
    std::vector<Mass> masses_;
    std::vector<Spring> springs_;
    std::unique_ptr<SpringForceFunc> forceFunc_;
    std::unique_ptr<SpringConstraintFunc> constraintFunc_;
    StepClock clock_;
    float dt_ = kStep;
    std::vector<Mass> savedMasses_;
    bool saved_ = false;
};

} // namespace orvo
