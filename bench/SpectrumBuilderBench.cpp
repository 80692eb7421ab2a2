// Rebuild costs of the spectrum builder at the full resonator count.
#include "dsp/CorvelSpectrumBuilder.h"

#include <benchmark/benchmark.h>

using namespace nv::corvel;

namespace
{
    void rebuildFrequenciesAt1000 (benchmark::State& state)
    {
        CorvelSpectrumBuilder builder;
        builder.setResonatorCount (1000);
        bool off = false;

        for (auto _ : state)
        {
            // Each call stores the flag and requests frequency work, which runs at once on this
            // thread because nothing else holds the builder.
            builder.setConstraintOff (off); // each toggle rebuilds every frequency
            off = ! off;
        }
    }

    void countChange10To1000 (benchmark::State& state)
    {
        CorvelSpectrumBuilder builder;

        for (auto _ : state)
        {
            // Dropping to 10 is untimed; the timed call grows the count again, which computes only
            // the 990 added slots before publishing.
            state.PauseTiming();
            builder.setResonatorCount (10);
            state.ResumeTiming();
            builder.setResonatorCount (1000);
        }
    }

    void densityCurveEditAt1000 (benchmark::State& state)
    {
        CorvelSpectrumBuilder builder;
        builder.setResonatorCount (1000);
        auto& density = builder.getDensityFunction();
        // sampleDensityCurve samples the curve only when it has more than three points, and
        // otherwise fills every bin with 1.
        density.addPoint (nullptr, 0.3f, 0.8f);
        density.addPoint (nullptr, 0.6f, 0.2f);
        float y = 0.0f;

        for (auto _ : state)
        {
            density.setPointY (1, y, nullptr); // sampling 5000 bins plus the full rebuild
            // y climbs by 0.1 and wraps to 0 once past 0.9, so consecutive calls never set the
            // same value.
            y = y > 0.9f ? 0.0f : y + 0.1f;
        }
    }
}

BENCHMARK (rebuildFrequenciesAt1000)->Unit (benchmark::kMicrosecond);
BENCHMARK (countChange10To1000)->Unit (benchmark::kMicrosecond);
BENCHMARK (densityCurveEditAt1000)->Unit (benchmark::kMicrosecond);
