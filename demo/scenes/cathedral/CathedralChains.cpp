/*
 * Simulates one hanging chain with a spring system and writes the result straight into its links'
 * world matrices. Links are registered root-first through addLink, which also adds one mass per
 * link. finish joins neighbouring masses with springs and lets them settle. From then on, update
 * advances the springs to the beat, unpins the last mass after the release time, and placeLinks
 * rebuilds every link's frame from the mass positions.
 */
#include "scenes/cathedral/CathedralChains.h"

#include <memory>

namespace orvo::cathedral {

using namespace corvane;

namespace {

// The world matrix with columns e1, e2, e3 and translation p.
Matrix4 frame(const Vector3& e1, const Vector3& e2, const Vector3& e3, const Vector3& p)
{
    return {e1.x, e2.x, e3.x, p.x,
            e1.y, e2.y, e3.y, p.y,
            e1.z, e2.z, e3.z, p.z,
            0.0f, 0.0f, 0.0f, 1.0f};
}

} // namespace

CathedralChains::CathedralChains(float releaseTime)
    : Node(NodeKind::Group), springs_(makeRef<SpringSystem>()), releaseTime_(releaseTime)
{
    springs_->setForceFunc(std::make_unique<CathedralSpringForceFunc>());
    springs_->setConstraintFunc(std::make_unique<DefaultSpringConstraintFunc>());
    links_.reserve(kLinks);
}

void CathedralChains::addLink(const Ref<SubModel>& link, const Ref<Node>& parent)
{
    const int32_t k = static_cast<int32_t>(links_.size());
    NodeTransform& t = link->transform();
    t.localMatrix = t.buildLocalMatrix();
    // This needs the parent's world matrix already computed, so links must be added from the root
    // outwards.
    t.worldMatrix = parent->transform().worldMatrix * t.localMatrix;
    t.worldPosition = t.worldMatrix.translation();
    t.mode = TransformMode::Locked;
    parent->setFirstChild(link);
    link->setParent(parent.get());
    springs_->addMass(t.worldPosition, k == 0 || k == kLinks - 1);
    links_.push_back(link);
}

void CathedralChains::finish()
{
    // Springs of rest length kLinkLength join only masses j and j+1, so 14 links give 13 springs.
    for (int32_t j = 0; j + 1 < static_cast<int32_t>(links_.size()); ++j)
        springs_->addSpring(j, j + 1, kLinkLength);
    for (int32_t i = 0; i < 256; ++i)
        springs_->step(static_cast<float>(i) / 30.0f);
}

void CathedralChains::update(float beat)
{
    std::vector<SpringSystem::Mass>& masses = springs_->masses();
    // A chain whose building stopped early has fewer links or masses and is left as it was placed.
    if (static_cast<int32_t>(masses.size()) < kLinks || static_cast<int32_t>(links_.size()) < kLinks)
        return;
    springs_->advance(beat, [&](float stepTime) {
        if (stepTime > releaseTime_)
            masses[kLinks - 1].pinned = false;
    });
    placeLinks();
}

void CathedralChains::placeLinks()
{
    const std::vector<SpringSystem::Mass>& masses = springs_->masses();
    const Vector3& p0 = masses[0].position;
    const Vector3& p1 = masses[1].position;
    Vector3 e1 = p1 - p0;
    // e3 is perpendicular to the first segment and to the direction of its midpoint from the
    // origin; e2 then completes the frame.
    Vector3 e3 = e1.cross(p0 + p1);
    Vector3 e2 = e3.cross(e1);
    e1 = e1.normalized();
    e2 = e2.normalized();
    e3 = e3.normalized();
    links_[0]->transform().worldMatrix = frame(e1, e2, e3, p0);
    for (int32_t i = 1; i < kLinks; ++i) {
        const Vector3& a = masses[static_cast<size_t>(i - 1)].position;
        e1 = (masses[static_cast<size_t>(i)].position - a).normalized();
        // Each link starts from the previous link's e3, so neighbouring frames stay close to one
        // another along the chain.
        e2 = e3.cross(e1).normalized();
        e3 = e1.cross(e2).normalized();
        links_[static_cast<size_t>(i)]->transform().worldMatrix = frame(e1, e2, e3, a);
    }
}

} // namespace orvo::cathedral
