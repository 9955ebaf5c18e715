// Per-frame costs of the scene graph: envelope evaluation by span shape and
// one update walk over a tree of 1,000 animated nodes.

#include "noise/Perlin.h"
#include "scene/Envelope.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace corvane;

// 16 keys one unit apart with wavy values, all of one shape, evaluated
// across the whole range: the cost of finding the span plus the span.
void BM_EnvelopeEvaluate(benchmark::State& state)
{
    const KeyShape shape = static_cast<KeyShape>(state.range(0));
    const char* names[] = {"TCB", "Hermite", "Bezier", "Linear", "Stepped", "Bezier2"};
    state.SetLabel(names[state.range(0)]);

    Envelope e;
    for (int i = 0; i < 16; ++i) {
        EnvelopeKey* k = e.addKey(std::sin(i * 0.7f) * 4.0f, static_cast<float>(i), shape);
        k->tension = 0.2f;
        k->params[0] = -0.3f;
        k->params[1] = 0.5f;
        k->params[2] = 0.3f;
        k->params[3] = 0.4f;
    }
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.evaluate(t));
        t += 0.0137f;
        if (t > 15.0f)
            t -= 15.0f;
    }
}
BENCHMARK(BM_EnvelopeEvaluate)->DenseRange(0, 5);

// Moves a node along an envelope path with a little noise wobble, as the
// scenes' object controllers do.
class PathController : public Controller {
public:
    PathController(Ref<Envelope> x, Ref<Envelope> y, float phase) : x_(x), y_(y), phase_(phase) {}
    void update(Node& node, float time) override
    {
        float t = time + phase_;
        NodeTransform& tr = node.transform();
        tr.position = Vector3(x_->evaluate(t), y_->evaluate(t), 0.0f);
        tr.rotation.x = 0.3f * Perlin::instance().noise1(t * 0.25f);
    }

private:
    Ref<Envelope> x_, y_;
    float phase_;
};

// A root, 10 groups under it and 99 nodes under each group: 1,000 nodes,
// every leaf with a controller and a mode that builds the general matrix
// for a third of them.
void BM_SceneUpdate(benchmark::State& state)
{
    auto x = makeRef<Envelope>();
    auto y = makeRef<Envelope>();
    for (int i = 0; i < 12; ++i) {
        x->addKey(std::sin(i * 1.3f) * 5.0f, i * 2.0f, KeyShape::TCB);
        y->addKey(std::cos(i * 0.9f) * 3.0f, i * 2.0f, KeyShape::Linear);
    }
    x->setBehaviours(Behaviour::Repeat, Behaviour::Repeat);
    y->setBehaviours(Behaviour::Oscillate, Behaviour::Oscillate);

    auto root = makeRef<Group>();
    int nodes = 1;
    for (int g = 0; g < 10; ++g) {
        auto group = makeRef<Group>();
        group->transform().mode = TransformMode::Translate | TransformMode::Rotate;
        group->transform().position = {g * 3.0f, 0.0f, 0.0f};
        root->addChild(group);
        ++nodes;
        for (int i = 0; i < 99; ++i) {
            auto leaf = makeRef<Group>();
            leaf->transform().mode = i % 3 == 0 ? 15 : TransformMode::Translate | TransformMode::Rotate;
            leaf->transform().pivot = {0.0f, 0.5f, 0.0f};
            leaf->addController(makeRef<PathController>(x, y, i * 0.1f));
            group->addChild(leaf);
            ++nodes;
        }
    }
    auto scene = makeRef<Scene>();
    scene->setRoot(root);
    Perlin::instance();

    float beat = 0.0f;
    scene->update(beat); // a first frame outside the measurement
    const long before = orvo::test::heapAllocations();
    for (auto _ : state) {
        beat += 0.016f;
        scene->update(beat);
    }
    const long allocations = orvo::test::heapAllocations() - before;
    state.counters["nodes"] = nodes;
    state.counters["allocations/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["ns/node"] = benchmark::Counter(static_cast<double>(nodes) * state.iterations(),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Perlin::destroy();
}
BENCHMARK(BM_SceneUpdate);

} // namespace
