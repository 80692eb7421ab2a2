#pragma once

#include "dsp/CorvelSpectrumBuilder.h"
#include "dsp/ModeFinder.h"

#include <cmath>
#include <memory>
#include <vector>

// The curve building behind RecordingFit, shared by its files and used nowhere else.
namespace nv::corvel::fitting
{
    using Point = skelda::SkeldaFunction::Point;
    constexpr int densityBins = CorvelSpectrumBuilder::densityBins, curveBins = CorvelSpectrumBuilder::curveBins;
    constexpr double axisOctaves = 9.965784284662087; // 20 Hz to 20 kHz

    inline double axisPosition (double hz) noexcept { return std::log2 (hz / 20.0) / axisOctaves; }

    /** Where SkeldaFunction::sample evaluates a curve sampled n times: it steps in float, so the positions drift
        from j / n by up to a fraction of a step, which a one-sample peak must not miss. */
    std::vector<float> samplePositions (int n);

    /** The density bin whose lower edge, where a resonator lands, lies nearest the frequency. */
    int nearestDensityBin (double hz) noexcept;

    /** The master decay that lets the decay curve's range (10 % to 200 % of it) hold the modes' decays best,
        weighted by their energy. */
    float chooseMasterDecay (const std::vector<Mode>& modes);

    /** Makes the first and last points level with their neighbours, as the editor keeps the curve's hidden ends. */
    juce::Array<Point> withFlatEnds (juce::Array<Point> points);

    std::unique_ptr<juce::XmlElement> stateOf (skelda::SkeldaFunction& f);

    /** The amplitude and decay curves for resonators already placed: a point on every curve bin that holds
        resonators when they are few, else a point per third-octave band, corrected until each band's resonators
        ring with the energy of its modes. */
    void fitAmplitudeAndDecay (CorvelSpectrumBuilder& builder, const std::vector<Mode>& modes, int count, float masterDecay);
} // namespace nv::corvel::fitting
