// The engine's fixed random tables, pinned to the values their seeds and draw order give (JUCE's 48-bit linear
// congruential generator, worked out by hand outside this code): a changed seed or draw order changes every preset's
// sound, so it must fail here.
#include "dsp/CorvelSpectrumBuilder.h"
#include "dsp/ResonatorBank.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nv::corvel;

TEST (SeededTables, TheBanksRandomFactorsAndPhases)
{
    struct Slot
    {
        int index;
        float randomA, randomB, phase; // phase as a fraction of a turn
    };

    const Slot slots[] {
        { 0, 0.4049876630306244f, 0.637701690196991f, 0.36747482419013977f },
        { 1, 0.7809589505195618f, 0.8981665372848511f, 0.707762598991394f },
        { 2, 0.34332194924354553f, 0.0009964951314032078f, 0.6731228232383728f },
        { 3, 0.7575065493583679f, 0.8111323118209839f, 0.9090760350227356f },
    };

    const nv::corvel::ResonatorBank bank (16);

    for (const auto& s : slots)
    {
        const auto view = bank.getSlot (s.index);
        EXPECT_EQ (view.randomA, s.randomA) << s.index;
        EXPECT_EQ (view.randomB, s.randomB) << s.index;
        EXPECT_NEAR (view.cosPhase, std::cos (nv::corvel::ResonatorBank::twoPi * s.phase), 1.0e-6f) << s.index;
        EXPECT_NEAR (view.sinPhase, std::sin (nv::corvel::ResonatorBank::twoPi * s.phase), 1.0e-6f) << s.index;
    }
}

TEST (SeededTables, TheBuildersPlacementUniforms)
{
    // Drawn stratum by stratum: slots 0, 10, 20 … first, then 1, 11 …; each stratum a tenth wide.
    const std::pair<int, float> uniforms[] {
        { 0, 0.03744499757885933f },
        { 10, 0.044631604105234146f },
        { 1, 0.5454975962638855f },
        { 2, 0.18880851566791534f },
        { 9, 0.9593892097473145f },
    };

    CorvelSpectrumBuilder builder;

    for (const auto& [slot, u] : uniforms)
        EXPECT_EQ (builder.getPlacementUniform (slot), u) << slot;
}
