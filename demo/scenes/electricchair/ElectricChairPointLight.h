#pragma once

#include "scene/Node.h"

namespace orvo::electricchair {

// A corridor light: dark before `start`, then flickering around intensity
// 1 (1 + 0.5 noise1(8 beat + start)).
class ElectricChairPointLight : public corvane::Controller {
public:
    explicit ElectricChairPointLight(float start) : start_(start) {}
    void update(corvane::Node& node, float beat) override;

private:
    float start_;
};

} // namespace orvo::electricchair
