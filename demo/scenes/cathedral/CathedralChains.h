#pragma once

#include "core/Ref.h"
#include "effects/SpringSystem.h"
#include "scene/Drawable.h"
#include "scene/Node.h"

#include <cstdint>
#include <vector>

namespace orvo::cathedral {

// One hanging chain: fourteen links, each a bin of "chains-1.rmsh", held
// by a spring system of fourteen masses (the links' first positions), the
// first and last pinned. After its release beat the last mass falls free.
// Every update steps the springs and rewrites the links' world matrices:
// link k (k >= 1) lies from mass k-1 along +x towards mass k; link 0 takes
// link 1's segment and frame. The links are Locked, so their own updates
// leave the matrices alone. The chain draws nothing itself.
//
// Build: construct, addLink for k = 0..13 (each link the first child of
// the one before, the first of the chain node), then finish().
class CathedralChains : public corvane::Node, public Simulation {
public:
    static constexpr int32_t kLinks = 14;
    static constexpr float kLinkLength = 5.0f;

    explicit CathedralChains(float releaseTime);

    // Places the link from its position and rotation relative to its
    // parent, computes its matrices once and locks them; its world
    // position becomes the link's mass (pinned for the first and last).
    void addLink(const corvane::Ref<corvane::SubModel>& link, const corvane::Ref<corvane::Node>& parent);
    // Adds the springs and lets the chain settle (256 steps of 1/30).
    void finish();

    // Steps the springs up to the beat (the last mass let go at the first
    // step after the release beat) and places the links.
    void update(float beat) override;
    // Simulation: the springs' start is the settled chain.
    void saveStart() override { springs_->saveStart(); }
    void rewind(float start) override { springs_->rewind(start); }

    float releaseTime() const { return releaseTime_; }
    const corvane::Ref<SpringSystem>& springs() const { return springs_; }
    const std::vector<corvane::Ref<corvane::SubModel>>& links() const { return links_; }

private:
    void placeLinks();

    corvane::Ref<SpringSystem> springs_;
    std::vector<corvane::Ref<corvane::SubModel>> links_;
    float releaseTime_;
};

} // namespace orvo::cathedral
