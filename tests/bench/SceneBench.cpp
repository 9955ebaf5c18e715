// Per-frame costs of the scene graph: envelope evaluation by span shape.

#include "scene/Envelope.h"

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

} // namespace
