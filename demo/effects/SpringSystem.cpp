/*
 * Builds and steps chains of point masses. addMass and addSpring fill the two arrays; each fixed
 * step then runs applyForces, integrate and satisfyConstraints in that order, so integrate uses
 * the force just computed and the constraints correct the integrated positions. saveStart copies
 * the masses, and rewind copies them back and resets the clock.
 */
#include "effects/SpringSystem.h"

#include <cmath>

namespace orvo {

void DefaultSpringConstraintFunc::constrain(Vector3& a, Vector3& b, float restLength)
{
    Vector3 delta = b - a;
    float len = std::sqrt(delta.dot(delta));
    if (len == 0.0f)
        return;
    // Each end moves half the error along delta: with len 3 and rest 2, g = 1/6 and each end moves
    // 0.5, closing the gap to 2.
    float g = ((len - restLength) / len) * 0.5f;
    a += delta * g;
    b -= delta * g;
}

int SpringSystem::addMass(const Vector3& position, bool pinned)
{
    Mass mass;
    mass.restPosition = position;
    mass.position = position;
    mass.previousPosition = position;
    mass.pinned = pinned;
    masses_.push_back(mass);
    return static_cast<int>(masses_.size()) - 1;
}

int SpringSystem::addSpring(int massA, int massB, float restLength)
{
    int count = static_cast<int>(masses_.size());
    if (massA < 0 || massA >= count || massB < 0 || massB >= count)
        return -1;
    springs_.push_back(Spring{massA, massB, restLength});
    return static_cast<int>(springs_.size()) - 1;
}

void SpringSystem::applyForces()
{
    if (!forceFunc_)
        return;
    for (Mass& mass : masses_)
        mass.massForce = forceFunc_->force(mass.position);
}

void SpringSystem::integrate()
{
    float h = dt_ * dt_;
    for (Mass& mass : masses_) {
        if (mass.pinned)
            continue;
        // Position Verlet with unit mass: the velocity is implied by position minus
        // previousPosition, and the force adds force × dt².
        Vector3 d = (mass.position - mass.previousPosition) + mass.massForce * h;
        mass.previousPosition = mass.position;
        mass.position += d;
        // Only position is clamped, so the next step's implied velocity still carries the downward
        // part.
        if (mass.position.y < 0.0f)
            mass.position.y = 0.0f;
    }
}

void SpringSystem::satisfyConstraints()
{
    if (!constraintFunc_)
        return;
    for (const Spring& spring : springs_) {
        Mass& a = masses_[static_cast<size_t>(spring.massA)];
        Mass& b = masses_[static_cast<size_t>(spring.massB)];
        constraintFunc_->constrain(a.position, b.position, spring.restLength);
        // integrate skips pinned masses, so previousPosition still holds the anchor and undoes the
        // constraint's move.
        if (a.pinned)
            a.position = a.previousPosition;
        if (b.pinned)
            b.position = b.previousPosition;
    }
}

void SpringSystem::stepOnce()
{
    dt_ = kStep;
    applyForces();
    integrate();
    satisfyConstraints();
}

void SpringSystem::saveStart()
{
    savedMasses_ = masses_;
    saved_ = true;
}

void SpringSystem::rewind(float start)
{
    // Masses are never added once springs refer to them: same size, no
    // allocation.
    if (saved_ && savedMasses_.size() == masses_.size())
        masses_ = savedMasses_;
    clock_.setAt(start);
}

} // namespace orvo
