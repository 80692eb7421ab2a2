#include "processor/FitCurves.h"

#include "processor/RecordingFit.h"

#include <algorithm>
#include <map>

namespace nv::corvel::fitting
{
    namespace
    {
        float decayCurveValue (double seconds, float masterDecay) noexcept
        {
            return (float) juce::jlimit (0.0, 1.0, (seconds / masterDecay - 0.1) / 1.9);
        }
    } // namespace

    std::vector<float> samplePositions (int n)
    {
        std::vector<float> positions ((size_t) n);
        const auto step = 1.0f / (float) n;
        auto s = 0.0f;

        for (auto& p : positions)
        {
            p = s;
            s += step;
        }

        return positions;
    }

    int nearestDensityBin (double hz) noexcept
    {
        return juce::jlimit (0, densityBins - 1, (int) std::lround (axisPosition (hz) * densityBins));
    }

    float chooseMasterDecay (const std::vector<Mode>& modes)
    {
        auto best = 1.0, bestError = 1.0e300;

        for (int step = 0; step <= 400; ++step)
        {
            const auto master = 0.1 * std::pow (100.0, step / 400.0);
            double error = 0.0;

            for (const auto& m : modes)
            {
                const auto held = juce::jlimit (0.1 * master, 2.0 * master, m.decayTime);
                const auto e = std::log (held / m.decayTime);
                error += m.energy() * e * e;
            }

            // Ties (every decay inside the range) go to the shortest master, which leaves room above.
            if (error < bestError * (1.0 - 1.0e-9))
            {
                bestError = error;
                best = master;
            }
        }

        return (float) best;
    }

    juce::Array<Point> withFlatEnds (juce::Array<Point> points)
    {
        jassert (points.size() >= 2);
        points.getReference (0).y = points[1].y;
        points.getReference (0).curve = 0.0f;
        points.getReference (points.size() - 1).y = points[points.size() - 2].y;
        return points;
    }

    std::unique_ptr<juce::XmlElement> stateOf (skelda::SkeldaFunction& f)
    {
        juce::XmlElement parent ("fit");
        f.saveToXml (parent);
        return std::make_unique<juce::XmlElement> (*parent.getFirstChildElement());
    }

    void fitAmplitudeAndDecay (CorvelSpectrumBuilder& builder, const std::vector<Mode>& modes, int count, float masterDecay)
    {
        const auto spectrum = builder.getSpectrum();
        std::map<int, int> slotsPerBin;

        // Resonators parked at the bottom of the axis (below the third density bin) stay out: they must stay silent.
        bool parked = false;

        for (int k = 0; k < count; ++k)
        {
            if (spectrum.frequencies[(size_t) k] < 20.05f)
                parked = true;
            else
                ++slotsPerBin[CorvelSpectrumBuilder::binOf (spectrum.frequencies[(size_t) k], curveBins)];
        }

        const auto curvePositions = samplePositions (curveBins);
        juce::Array<Point> amplitude, decay;

        if ((int) slotsPerBin.size() <= RecordingFit::maximumCurvePoints - 4)
        {
            // Each mode to the occupied bin nearest it; a bin without a mode stays silent.
            std::map<int, double> energy, logDecay;

            for (const auto& m : modes)
            {
                const auto bin = CorvelSpectrumBuilder::binOf ((float) m.frequency, curveBins);
                auto nearest = slotsPerBin.lower_bound (bin);

                if (nearest == slotsPerBin.end() || (nearest != slotsPerBin.begin() && bin - std::prev (nearest)->first < nearest->first - bin))
                    nearest = nearest == slotsPerBin.begin() ? nearest : std::prev (nearest);

                if (nearest == slotsPerBin.end() || std::abs (nearest->first - bin) > 2)
                    continue;

                energy[nearest->first] += m.energy();
                logDecay[nearest->first] += m.energy() * std::log (m.decayTime);
            }

            double loudest = 0.0;

            for (const auto& [bin, e] : energy)
                loudest = juce::jmax (loudest, std::sqrt (e / slotsPerBin[bin]));

            for (const auto& [bin, slots] : slotsPerBin)
            {
                const auto e = energy.count (bin) > 0 ? energy[bin] : 0.0;
                const auto gain = loudest > 0.0 ? std::sqrt (e / slots) / loudest : 0.0;
                const auto seconds = e > 0.0 ? std::exp (logDecay[bin] / e) : (double) masterDecay;
                const auto x = bin == 0 ? 0.5f / curveBins : curvePositions[(size_t) bin];
                amplitude.add ({ x, (float) gain, 0.0f });
                decay.add ({ x, decayCurveValue (seconds, masterDecay), 0.0f });
            }

            for (auto* curve : { &amplitude, &decay })
            {
                if (parked)
                    curve->insert (0, { curvePositions[1], 0.0f, 0.0f });

                curve->insert (0, { 0.0f, 0.0f, 0.0f });
                curve->add ({ 1.0f, 0.0f, 0.0f });
                *curve = withFlatEnds (*curve);
            }

            builder.getAmplitudeFunction().restorePoints (amplitude);
            builder.getDecayFunction().restorePoints (decay);
            return;
        }

        // Third-octave bands from 25 Hz to 16 kHz.
        struct Band
        {
            double low, high;
            float x;
            double energy = 0.0, logDecay = 0.0, realised = 0.0, gain = 0.0;
        };

        std::vector<Band> bands;

        for (int k = -16; k <= 12; ++k)
        {
            const auto centre = 1000.0 * std::pow (2.0, k / 3.0);
            bands.push_back ({ centre * std::pow (2.0, -1.0 / 6.0), centre * std::pow (2.0, 1.0 / 6.0), (float) axisPosition (centre) });
        }

        bands.front().low = 20.0;
        bands.back().high = 20000.0;

        const auto bandOf = [&bands] (double hz) {
            for (size_t b = 0; b < bands.size(); ++b)
                if (hz < bands[b].high)
                    return (int) b;

            return (int) bands.size() - 1;
        };

        for (const auto& m : modes)
        {
            auto& band = bands[(size_t) bandOf (m.frequency)];
            band.energy += m.energy();
            band.logDecay += m.energy() * std::log (m.decayTime);
        }

        std::vector<int> slotsInBand (bands.size(), 0);

        for (int k = 0; k < count; ++k)
            ++slotsInBand[(size_t) bandOf (spectrum.frequencies[(size_t) k])];

        for (size_t b = 0; b < bands.size(); ++b)
            bands[b].gain = slotsInBand[b] > 0 ? std::sqrt (bands[b].energy / slotsInBand[b]) : 0.0;

        const auto amplitudePoints = [&bands] {
            juce::Array<Point> pts;
            double loudest = 0.0;

            for (const auto& band : bands)
                loudest = juce::jmax (loudest, band.gain);

            pts.add ({ 0.0f, 0.0f, 0.0f });

            for (const auto& band : bands)
                pts.add ({ band.x, loudest > 0.0 ? (float) (band.gain / loudest) : 0.0f, 0.0f });

            pts.add ({ 1.0f, 0.0f, 0.0f });
            return withFlatEnds (pts);
        };

        // Neighbouring bands share the resonators between their points: a few corrections settle every band.
        for (int iteration = 0; iteration < 8; ++iteration)
        {
            builder.getAmplitudeFunction().restorePoints (amplitudePoints());
            const auto placed = builder.getSpectrum();

            for (auto& band : bands)
                band.realised = 0.0;

            for (int k = 0; k < count; ++k)
                bands[(size_t) bandOf (placed.frequencies[(size_t) k])].realised += (double) placed.gains[(size_t) k] * placed.gains[(size_t) k];

            double scale = 0.0, target = 0.0;

            for (const auto& band : bands)
            {
                scale += band.realised;
                target += band.energy;
            }

            for (auto& band : bands)
                if (band.energy > 0.0 && band.realised > 0.0)
                    band.gain *= std::sqrt ((band.energy / target) / (band.realised / scale));
        }

        // A band without modes takes the decay of the nearest band with some, so the curve stays smooth.
        decay.add ({ 0.0f, 0.0f, 0.0f });

        for (size_t b = 0; b < bands.size(); ++b)
        {
            size_t source = b;

            for (size_t d = 0; d < bands.size() && bands[source].energy <= 0.0; ++d)
            {
                if (b >= d && bands[b - d].energy > 0.0)
                    source = b - d;
                else if (b + d < bands.size() && bands[b + d].energy > 0.0)
                    source = b + d;
            }

            const auto seconds = bands[source].energy > 0.0 ? std::exp (bands[source].logDecay / bands[source].energy) : (double) masterDecay;
            decay.add ({ bands[b].x, decayCurveValue (seconds, masterDecay), 0.0f });
        }

        decay.add ({ 1.0f, 0.0f, 0.0f });
        builder.getDecayFunction().restorePoints (withFlatEnds (decay));
    }
} // namespace nv::corvel::fitting
