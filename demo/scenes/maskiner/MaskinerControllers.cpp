/*
 * Controllers that set a node's transform each frame from scene-file envelopes: a hammer's
 * rotation, a piston's height, the text's position and a pipe light's place along its pipe. Each
 * constructor except PipeLightController's converts its envelopes' key times from seconds to
 * beats, with null envelopes passed over. Evaluation treats a null envelope as 0, so a missing
 * channel leaves that coordinate at zero rather than failing.
 */
#include "scenes/maskiner/MaskinerControllers.h"

namespace orvo::maskiner {

using namespace corvane;

namespace {

void convert(const Ref<Envelope>& envelope)
{
    // A null envelope is skipped, so missing channels pass through unconverted.
    if (envelope)
        envelope->convertSecondsToBeats();
}

void convert(const EnvelopePath& path)
{
    convert(path.x);
    convert(path.y);
    convert(path.z);
}

// A missing envelope reads as 0.
float evaluate(const Ref<Envelope>& envelope, float time) { return envelope ? envelope->evaluate(time) : 0.0f; }

} // namespace

MaskinerHammerController::MaskinerHammerController(const Ref<Envelope>& pitch) : pitch_(pitch) { convert(pitch_); }

void MaskinerHammerController::update(Node& node, float time)
{
    // The pitch channel is negated before it becomes the rotation's y.
    node.transform().rotation.y = -evaluate(pitch_, time);
}

MaskinerPistonController::MaskinerPistonController(const Ref<Envelope>& y) : y_(y) { convert(y_); }

void MaskinerPistonController::update(Node& node, float time) { node.transform().position.y = evaluate(y_, time); }

MaskinerTextController::MaskinerTextController(EnvelopePath path) : path_(std::move(path)) { convert(path_); }

void MaskinerTextController::update(Node& node, float time) { node.transform().position = path_.at(time); }

PipeLightController::PipeLightController(EnvelopePath path, const Ref<Envelope>& flow)
    : path_(std::move(path)), flow_(flow)
{
}

void PipeLightController::update(Node& node, float time)
{
    // The flow's value is used as a time along the path, so the light sits wherever the flow has
    // carried it, raised by kLift above the path.
    const Vector3 p = path_.at(evaluate(flow_, time));
    node.transform().position = Vector3(p.x, p.y + kLift, p.z);
}

// The base class takes the path first; the converting call then works on its stored copy, the
// member that later users read.
MaskinPipeFunctor::MaskinPipeFunctor(EnvelopePath path) : EnvelopePipeFunctor(std::move(path)) { convert(this->path); }

} // namespace orvo::maskiner
