#include "processor/RecordingFit.h"

#include "dsp/CorvelSpectrumBuilder.h"
#include "processor/CorvelProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace nv::corvel
{
    namespace
    {
        using Point = skelda::SkeldaFunction::Point;
        constexpr int densityBins = CorvelSpectrumBuilder::densityBins, curveBins = CorvelSpectrumBuilder::curveBins;
        constexpr double axisOctaves = 9.965784284662087; // 20 Hz to 20 kHz
        constexpr double seriesTolerance = 20.0; // cents

        double axisPosition (double hz) noexcept { return std::log2 (hz / 20.0) / axisOctaves; }
        double centsBetween (double a, double b) noexcept { return 1200.0 * std::log2 (a / b); }

        /** Where SkeldaFunction::sample evaluates a curve sampled n times: it steps in float, so the positions drift
            from j / n by up to a fraction of a step, which a one-sample peak must not miss. */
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

        /** The density bin whose lower edge, where a resonator lands, lies nearest the frequency. */
        int nearestDensityBin (double hz) noexcept
        {
            return juce::jlimit (0, densityBins - 1, (int) std::lround (axisPosition (hz) * densityBins));
        }

        int nearestPartial (double hz, double f0, double b) noexcept
        {
            // n sqrt (1 + b (n - 1)^2) = r, solved for n by Newton's method from the harmonic guess.
            const auto r = hz / f0;
            auto n = r;

            for (int i = 0; i < 6 && b > 0.0; ++i)
            {
                const auto m = n - 1.0;
                const auto g = n * n * (1.0 + b * m * m) - r * r;
                const auto dg = 2.0 * n * (1.0 + b * m * m) + 2.0 * n * n * b * m;
                n -= g / dg;
            }

            return juce::jmax (1, (int) std::lround (n));
        }

        struct SeriesScore
        {
            double score = 0.0, explained = 0.0;
            int hits = 0, highest = 0;
        };

        SeriesScore scoreSeries (const std::vector<Mode>& modes, const std::vector<double>& weights, double f0, double inharmonicity, double tolerance)
        {
            SeriesScore s;
            const auto b = inharmonicity * inharmonicity * inharmonicity;
            std::vector<int> hit;

            for (size_t i = 0; i < modes.size(); ++i)
            {
                const auto n = nearestPartial (modes[i].frequency, f0, b);
                const auto error = centsBetween (modes[i].frequency, RecordingFit::partialFrequency (f0, inharmonicity, n)) / tolerance;

                if (std::abs (error) < 1.0)
                {
                    s.explained += weights[i] * (1.0 - error * error);
                    hit.push_back (n);
                }
            }

            std::sort (hit.begin(), hit.end());
            hit.erase (std::unique (hit.begin(), hit.end()), hit.end());
            s.hits = (int) hit.size();
            s.highest = hit.empty() ? 0 : hit.back();
            const auto occupancy = s.highest > 0 ? (double) s.hits / s.highest : 0.0;
            // A base frequency an octave too low explains every mode as well, but leaves half its partials empty.
            s.score = s.explained * (0.5 + 0.5 * occupancy);
            return s;
        }

        /** Best base frequency for fixed inharmonicity and partial numbers: the weighted mean in log frequency. */
        double fitBase (const std::vector<Mode>& modes, const std::vector<double>& weights, const std::vector<int>& partial, double inharmonicity, double& residual)
        {
            const auto b = inharmonicity * inharmonicity * inharmonicity;
            double sw = 0.0, sum = 0.0;

            for (size_t i = 0; i < modes.size(); ++i)
                if (partial[i] > 0)
                {
                    const auto m = partial[i] - 1.0;
                    sum += weights[i] * std::log (modes[i].frequency / (partial[i] * std::sqrt (1.0 + b * m * m)));
                    sw += weights[i];
                }

            const auto logBase = sum / sw;
            residual = 0.0;

            for (size_t i = 0; i < modes.size(); ++i)
                if (partial[i] > 0)
                {
                    const auto m = partial[i] - 1.0;
                    const auto e = std::log (modes[i].frequency / (partial[i] * std::sqrt (1.0 + b * m * m))) - logBase;
                    residual += weights[i] * e * e;
                }

            return std::exp (logBase);
        }

        std::vector<Mode> strongestFirst (std::vector<Mode> modes)
        {
            std::stable_sort (modes.begin(), modes.end(), [] (const Mode& a, const Mode& b) { return a.energy() > b.energy(); });
            return modes;
        }

        /** The master decay that lets the decay curve's range (10 % to 200 % of it) hold the modes' decays best,
            weighted by their energy. */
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

        float decayCurveValue (double seconds, float masterDecay) noexcept
        {
            return (float) juce::jlimit (0.0, 1.0, (seconds / masterDecay - 0.1) / 1.9);
        }

        /** Makes the first and last points level with their neighbours, as the editor keeps the curve's hidden ends. */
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

        //==============================================================================
        /** A density curve of narrow peaks at the strongest modes over a smooth background for the rest: each peak one
            point, reached and left by segments bent to their limit so that it fills a single bin, its height chosen so
            that exactly one resonator lands on it. */
        class DensityPlan
        {
        public:
            /** binsWanted: a density bin for each mode, strongest first. Parking is allowed where no constraint masks the
                bottom of the axis. */
            DensityPlan (const std::vector<int>& binsWanted, const std::vector<int>& diffuseBins, int count, bool mayPark, const CorvelSpectrumBuilder& builder)
                : positions (samplePositions (densityBins))
            {
                for (int k = 0; k < count; ++k)
                    uniforms.push_back (builder.getPlacementUniform (k));

                std::sort (uniforms.begin(), uniforms.end());
                choosePeaks (binsWanted, count);

                const auto spare = count - (int) peaks.size();
                std::vector<double> backgroundModes;

                for (auto bin : binsWanted)
                    if (! isPeak (bin))
                        backgroundModes.push_back (positions[(size_t) bin]);

                unplaced = (int) backgroundModes.size();

                for (auto bin : diffuseBins)
                    backgroundModes.push_back (positions[(size_t) bin]);

                // Resonators beyond the modes: spread like the modes when asked for, or else parked, silent, at the
                // bottom of the axis (the amplitude curve is 0 there), so that a handful of modes keeps its sound.
                dumpSlots = 0;

                if (spare > 0 && backgroundModes.empty() && mayPark)
                {
                    if (! peaks.empty() && peaks.front().bin > 40)
                        dumpSlots = spare;
                    else
                        for (auto bin : binsWanted)
                            backgroundModes.push_back (positions[(size_t) bin]);
                }

                if (spare > 0 && dumpSlots == 0 && ! backgroundModes.empty())
                {
                    for (auto& p : layout)
                        if (! p.isPeak)
                            p.y = smoothedDensity (backgroundModes, p.x);

                    layout.front().y = layout[1].y;
                    layout.back().y = layout[layout.size() - 2].y;
                }

                solveHeights();
            }

            juce::Array<Point> points() const
            {
                juce::Array<Point> result;

                if (dumpSlots > 0)
                {
                    result.add ({ 0.0f, 1.0f, 0.0f });
                    result.add ({ positions[1], 1.0f, 0.0f });
                    result.add ({ positions[2], 0.0f, 0.0f });
                }

                for (size_t i = 0; i < layout.size(); ++i)
                {
                    const auto& p = layout[i];

                    if (dumpSlots > 0 && p.x <= positions[2])
                        continue;

                    const auto nextIsPeak = i + 1 < layout.size() && layout[i + 1].isPeak;
                    // The bend's sign picks its shape: -1 holds the value until the segment's end when rising and drops
                    // at once when falling, so both sides of a peak stay within a bin of it.
                    result.add ({ p.x, (float) p.y, (p.isPeak || nextIsPeak) ? -1.0f : 0.0f });
                }

                auto largest = 0.0f;

                for (const auto& p : result)
                    largest = juce::jmax (largest, p.y);

                for (auto& p : result)
                    p.y = largest > 0.0f ? p.y / largest : 0.0f;

                result.getReference (result.size() - 1).y = result[result.size() - 2].y;
                return dumpSlots > 0 ? result : withFlatEnds (result);
            }

            /** Corrects the solved heights against where the builder really places the resonators (the solution
                neglects how far each bent side reaches), keeping the heights that give the most peaks exactly one.
                Leaves the builder with the best curve and the count. */
            void refine (CorvelSpectrumBuilder& builder, int count)
            {
                builder.setResonatorCount (count);
                auto best = heights;
                int bestSingles = -1;

                for (int round = 0; round < 40 && ! peaks.empty(); ++round)
                {
                    builder.getDensityFunction().restorePoints (points());
                    const auto spectrum = builder.getSpectrum();
                    std::vector<int> caught (peaks.size(), 0);

                    for (int k = 0; k < count; ++k)
                    {
                        const auto bin = CorvelSpectrumBuilder::binOf (spectrum.frequencies[(size_t) k], densityBins);

                        for (size_t i = 0; i < peaks.size(); ++i)
                            if (bin >= peaks[i].bin - 3 && bin <= peaks[i].bin + 2)
                                ++caught[i];
                    }

                    const auto singles = (int) std::count (caught.begin(), caught.end(), 1);

                    if (singles > bestSingles)
                    {
                        bestSingles = singles;
                        best = heights;
                    }

                    if (singles == (int) peaks.size())
                        break;

                    const auto mean = std::accumulate (heights.begin(), heights.end(), 0.0) / (double) heights.size();

                    for (size_t i = 0; i < peaks.size(); ++i)
                        if (caught[i] == 0)
                            heights[i] = heights[i] * 1.3 + 0.05 * mean;
                        else if (caught[i] > 1)
                            heights[i] *= 0.75;

                    placeHeights();
                }

                heights = best;
                placeHeights();
                builder.getDensityFunction().restorePoints (points());
            }

            /** Modes wanted that got no peak of their own. */
            int unplacedCount() const noexcept { return unplaced; }

        private:
            struct Peak
            {
                int bin = 0;
            };

            struct LayoutPoint
            {
                float x = 0.0f;
                double y = 0.0;
                bool isPeak = false;
                int peak = -1;
            };

            bool isPeak (int bin) const noexcept
            {
                return std::any_of (peaks.begin(), peaks.end(), [bin] (const Peak& p) { return std::abs (p.bin - bin) <= 2; });
            }

            static double smoothedDensity (const std::vector<double>& xs, double x) noexcept
            {
                double sum = 0.0;

                for (auto m : xs)
                {
                    const auto d = (x - m) / 0.02;
                    sum += std::exp (-0.5 * d * d);
                }

                return sum;
            }

            void buildLayout()
            {
                layout.clear();

                for (int k = 0; k <= 20; ++k)
                {
                    const auto x = (float) k / 20.0f;
                    const bool crowded = std::any_of (peaks.begin(), peaks.end(), [&] (const Peak& p) {
                        return std::abs (x - positions[(size_t) p.bin]) < 4.0f / densityBins;
                    });

                    if (k == 0 || k == 20 || ! crowded)
                        layout.push_back ({ x, 0.0, false, -1 });
                }

                for (size_t i = 0; i < peaks.size(); ++i)
                    layout.push_back ({ positions[(size_t) peaks[i].bin], 0.0, true, (int) i });

                std::sort (layout.begin(), layout.end(), [] (const LayoutPoint& a, const LayoutPoint& b) { return a.x < b.x; });

                // Two peaks in a row would join into one wide hill, and a peak beside an end would be copied onto the
                // hidden flat end: a point between keeps each narrow.
                for (size_t i = 1; i < layout.size(); ++i)
                    if (layout[i].isPeak && layout[i - 1].isPeak)
                        layout.insert (layout.begin() + (std::ptrdiff_t) i, { 0.5f * (layout[i - 1].x + layout[i].x), 0.0, false, -1 });

                if (layout[1].isPeak)
                    layout.insert (layout.begin() + 1, { 0.5f * layout[1].x, 0.0, false, -1 });

                if (layout[layout.size() - 2].isPeak)
                    layout.insert (layout.end() - 1, { 0.5f * (layout[layout.size() - 2].x + 1.0f), 0.0, false, -1 });
            }

            void choosePeaks (const std::vector<int>& binsWanted, int count)
            {
                const auto budget = RecordingFit::maximumCurvePoints - 3; // room for the parking place's points

                for (auto bin : binsWanted)
                {
                    if ((int) peaks.size() >= count)
                        break;

                    if (bin < 4 || bin > densityBins - 5 || isPeak (bin))
                        continue;

                    peaks.push_back ({ bin });
                    std::sort (peaks.begin(), peaks.end(), [] (const Peak& a, const Peak& b) { return a.bin < b.bin; });
                    buildLayout();

                    if ((int) layout.size() > budget)
                    {
                        peaks.erase (std::find_if (peaks.begin(), peaks.end(), [bin] (const Peak& p) { return p.bin == bin; }));
                        buildLayout();
                        break;
                    }
                }

                buildLayout();
            }

            /** Samples the curve as the builder does, cumulated in double. */
            std::vector<double> cumulative (const std::vector<double>& peakHeights) const
            {
                skelda::SkeldaFunction f ("plan", 20.0f, 20000.0f, true, 0.0f, 1.0f, false);
                juce::Array<Point> pts;

                if (dumpSlots > 0)
                {
                    pts.add ({ 0.0f, (float) dumpHeight, 0.0f });
                    pts.add ({ positions[1], (float) dumpHeight, 0.0f });
                    pts.add ({ positions[2], 0.0f, 0.0f });
                }

                for (size_t i = 0; i < layout.size(); ++i)
                {
                    const auto& p = layout[i];

                    if (dumpSlots > 0 && p.x <= positions[2])
                        continue;

                    const auto nextIsPeak = i + 1 < layout.size() && layout[i + 1].isPeak;
                    const auto y = p.isPeak ? baseUnder (i) + peakHeights[(size_t) p.peak] : p.y;
                    pts.add ({ p.x, (float) y, (p.isPeak || nextIsPeak) ? -1.0f : 0.0f });
                }

                f.restorePoints (pts);
                std::vector<float> samples ((size_t) densityBins);
                f.sample (samples.data(), densityBins);
                std::vector<double> sums ((size_t) densityBins);
                double sum = 0.0;

                for (size_t j = 0; j < samples.size(); ++j)
                    sums[j] = sum += juce::jmax (0.0f, samples[j]);

                return sums;
            }

            /** A peak stands on the higher of its neighbours, so that both its sides keep one bend whatever its
                height: the curve stays affine in the height, which the solution relies on. */
            double baseUnder (size_t i) const { return juce::jmax (layout[i - 1].y, layout[i + 1].y); }

            double rangeBelow (const std::vector<double>& sums, int bin) const { return bin - 3 >= 0 ? sums[(size_t) (bin - 3)] : 0.0; }
            double rangeTop (const std::vector<double>& sums, int bin) const { return sums[(size_t) juce::jmin (densityBins - 1, bin + 2)]; }

            void solveHeights()
            {
                heights.assign (peaks.size(), 0.0);

                if (peaks.empty())
                    return;

                // The curve is affine in each peak's height: one sampling without peaks and one with every peak one unit
                // high give each peak's mass per unit of height.
                const auto flat = cumulative (heights);
                std::vector<double> unit (peaks.size(), 1.0);
                const auto raised = cumulative (unit);
                std::vector<double> massPerUnit (peaks.size());

                for (size_t i = 0; i < peaks.size(); ++i)
                {
                    const auto b = peaks[i].bin;
                    massPerUnit[i] = (rangeTop (raised, b) - rangeBelow (raised, b)) - (rangeTop (flat, b) - rangeBelow (flat, b));
                }

                backgroundMass = flat.back();
                const auto afterLast = flat.back() - rangeTop (flat, peaks.back().bin);
                const auto n = (int) uniforms.size();
                auto total = 1.0;

                if (dumpSlots > 0)
                {
                    // The parking place alone is background: its share of the total takes exactly the spare resonators.
                    dumpHeight = 1.0;
                    const auto parked = cumulative (heights).back();
                    const auto share = 0.5 * (uniforms[(size_t) dumpSlots - 1] + uniforms[(size_t) dumpSlots]);
                    total = parked / share;
                    backgroundMass = 0.0;
                }
                else if (backgroundMass > 0.0)
                {
                    total = 2.0 * backgroundMass;
                }

                const auto background = dumpSlots > 0 ? cumulative (heights) : flat;

                for (int iteration = 0; iteration < 60; ++iteration)
                {
                    double added = 0.0;

                    for (size_t i = 0; i < peaks.size(); ++i)
                    {
                        const auto b = peaks[i].bin;
                        const auto below = (rangeBelow (background, b) + added) / total;
                        const auto next = (size_t) (std::upper_bound (uniforms.begin(), uniforms.end(), below) - uniforms.begin());
                        const bool last = i + 1 == peaks.size() && afterLast <= 1.0e-12 * juce::jmax (1.0, backgroundMass);
                        double target;

                        if (next >= (size_t) n)
                            target = below;
                        else if (last || next + 1 >= (size_t) n)
                            target = last ? 1.0 : 0.5 * (uniforms[next] + 1.0);
                        else
                            target = 0.5 * (uniforms[next] + uniforms[next + 1]);

                        const auto need = target * total - rangeTop (background, b) - added;
                        heights[i] = juce::jmax (0.0, need) / juce::jmax (1.0e-12, massPerUnit[i]);
                        added += heights[i] * massPerUnit[i];
                    }

                    if (backgroundMass <= 0.0)
                        break;

                    total = 0.5 * total + 0.5 * (backgroundMass + added);
                }

                placeHeights();
            }

            void placeHeights()
            {
                for (size_t i = 0; i < layout.size(); ++i)
                    if (layout[i].isPeak)
                        layout[i].y = baseUnder (i) + heights[(size_t) layout[i].peak];
            }

            std::vector<float> positions;
            std::vector<float> uniforms;
            std::vector<Peak> peaks;
            std::vector<LayoutPoint> layout;
            std::vector<double> heights;
            int dumpSlots = 0, unplaced = 0;
            double dumpHeight = 1.0, backgroundMass = 0.0;
        };

        //==============================================================================
        /** The amplitude and decay curves for resonators already placed: a point on every curve bin that holds
            resonators when they are few, else a point per third-octave band, corrected until each band's resonators
            ring with the energy of its modes. */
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

        juce::Result checkAudio (const juce::AudioBuffer<float>& audio, double sampleRate)
        {
            const auto seconds = audio.getNumSamples() / sampleRate;

            if (audio.getNumChannels() < 1 || audio.getNumChannels() > 2)
                return juce::Result::fail ("the recording has " + juce::String (audio.getNumChannels()) + " channels; only mono and stereo can be fitted");

            if (sampleRate < 8000.0 || sampleRate > 384000.0)
                return juce::Result::fail ("the recording's sample rate of " + juce::String (sampleRate) + " Hz is outside 8000 to 384000 Hz");

            if (seconds < RecordingFit::minimumSeconds)
                return juce::Result::fail ("the recording is too short to fit (" + juce::String (audio.getNumSamples()) + " samples; at least "
                                           + juce::String (juce::roundToInt (RecordingFit::minimumSeconds * 1000.0)) + " ms)");

            if (seconds > RecordingFit::maximumSeconds)
                return juce::Result::fail ("the recording is too long to fit (" + juce::String (seconds, 1) + " s; at most "
                                           + juce::String (RecordingFit::maximumSeconds, 0) + " s)");

            float peak = 0.0f;

            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                peak = juce::jmax (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));

            if (! std::isfinite (peak))
                return juce::Result::fail ("the recording holds samples that are not numbers");

            if (peak < 1.0e-5f)
                return juce::Result::fail ("the recording is silent");

            return juce::Result::ok();
        }
    } // namespace

    //==============================================================================
    double RecordingFit::partialFrequency (double baseFrequency, double inharmonicity, int n) noexcept
    {
        const auto b = inharmonicity * inharmonicity * inharmonicity;
        const auto m = n - 1.0;
        return n * baseFrequency * std::sqrt (1.0 + b * m * m);
    }

    RecordingFit::Series RecordingFit::findSeries (const std::vector<Mode>& allModes)
    {
        Series series;
        auto modes = strongestFirst (allModes);

        if (modes.size() > 60)
            modes.resize (60);

        if (modes.size() < 4)
            return series;

        // Amplitude weights: energy would leave the series to the two or three loudest modes.
        std::vector<double> weights;
        double total = 0.0;

        for (const auto& m : modes)
            total += std::sqrt (m.energy());

        for (const auto& m : modes)
            weights.push_back (std::sqrt (m.energy()) / total);

        std::vector<double> bases;

        for (size_t i = 0; i < juce::jmin ((size_t) 8, modes.size()); ++i)
            for (int n = 1; n <= 8; ++n)
                if (const auto f0 = modes[i].frequency / n; f0 >= 20.0 && f0 <= 1000.0)
                    bases.push_back (f0);

        SeriesScore best;
        double bestBase = 0.0, bestInharmonicity = 0.0;

        for (auto f0 : bases)
            for (int step = 0; step <= 200; ++step)
            {
                const auto inharmonicity = step / 200.0;
                const auto s = scoreSeries (modes, weights, f0, inharmonicity, seriesTolerance);

                if (s.score > best.score)
                {
                    best = s;
                    bestBase = f0;
                    bestInharmonicity = inharmonicity;
                }
            }

        if (best.score <= 0.0)
            return series;

        // Refine: partial numbers fixed, base frequency by least squares, inharmonicity by a fine search around.
        for (int round = 0; round < 2; ++round)
        {
            std::vector<int> partial (modes.size(), 0);
            const auto b = std::pow (bestInharmonicity, 3.0);

            for (size_t i = 0; i < modes.size(); ++i)
            {
                const auto n = nearestPartial (modes[i].frequency, bestBase, b);

                if (std::abs (centsBetween (modes[i].frequency, partialFrequency (bestBase, bestInharmonicity, n))) < seriesTolerance)
                    partial[i] = n;
            }

            if (std::count_if (partial.begin(), partial.end(), [] (int n) { return n > 0; }) < 2)
                return series;

            auto bestResidual = 1.0e300;
            const auto span = round == 0 ? 0.01 : 0.001;
            const auto from = juce::jmax (0.0, bestInharmonicity - span), to = juce::jmin (1.0, bestInharmonicity + span);

            for (int step = 0; step <= 200; ++step)
            {
                const auto inharmonicity = from + (to - from) * step / 200.0;
                double residual = 0.0;
                const auto f0 = fitBase (modes, weights, partial, inharmonicity, residual);

                if (residual < bestResidual)
                {
                    bestResidual = residual;
                    bestBase = f0;
                    bestInharmonicity = inharmonicity;
                }
            }
        }

        best = scoreSeries (modes, weights, bestBase, bestInharmonicity, seriesTolerance);
        series.baseFrequency = bestBase;
        series.inharmonicity = bestInharmonicity;
        series.explained = best.explained;
        series.partialsHit = best.hits;
        series.highestPartial = best.highest;
        series.found = best.explained >= 0.8 && best.hits >= 4 && best.hits * 2 >= best.highest && bestBase >= 20.0 && bestBase <= 1000.0;
        return series;
    }

    void RecordingFit::fitModes (const std::vector<Mode>& found, const Options& options, FittedSound& out)
    {
        std::vector<Mode> modes;

        for (const auto& m : found)
            if (m.frequency >= CorvelSpectrumBuilder::minimumFrequency && m.frequency < CorvelSpectrumBuilder::maximumFrequency && m.energy() > 0.0)
                modes.push_back (m);

        const bool automaticCount = options.resonatorCount <= 0;
        auto byEnergy = strongestFirst (modes);

        if (! automaticCount && (int) byEnergy.size() > options.resonatorCount)
            byEnergy.resize ((size_t) options.resonatorCount);

        std::vector<Mode> distinct;

        for (const auto& m : byEnergy)
            if (! m.diffuse)
                distinct.push_back (m);

        const auto series = findSeries (distinct);
        const auto masterDecay = juce::jlimit (0.1f, 10.0f, chooseMasterDecay (byEnergy));
        CorvelSpectrumBuilder builder;
        builder.setMasterDecay (masterDecay);
        builder.setRelaxation (0.0f);
        int count = automaticCount ? juce::jlimit (10, maxResonatorCount, (int) byEnergy.size()) : juce::jlimit (10, maxResonatorCount, options.resonatorCount);

        if (series.found)
        {
            builder.setBaseFrequency ((float) series.baseFrequency);
            builder.setInharmonicity ((float) series.inharmonicity);
            builder.setConstraintOff (false);

            // Each partial heard gets a peak of its own, as in the unconstrained fit, so that one resonator rings on
            // it: two on one frequency sum with their own phases and polarities, and may cancel.
            std::vector<int> partialBins;
            const auto partials = builder.getPartials();

            for (const auto& m : byEnergy)
            {
                if (m.diffuse)
                    continue;

                const auto nearest = std::min_element (partials.begin(), partials.end(), [&m] (float a, float b) {
                    return std::abs (std::log (a / m.frequency)) < std::abs (std::log (b / m.frequency));
                });

                if (nearest != partials.end() && std::abs (centsBetween (*nearest, m.frequency)) < seriesTolerance)
                    if (const auto bin = CorvelSpectrumBuilder::binOf (*nearest, densityBins); std::find (partialBins.begin(), partialBins.end(), bin) == partialBins.end())
                        partialBins.push_back (bin);
            }

            const auto planCount = automaticCount ? juce::jlimit (10, maxResonatorCount, (int) partialBins.size()) : count;
            DensityPlan plan (partialBins, {}, planCount, false, builder);

            // More resonators than partials (a count asked for) would all pile onto the highest: spread them instead.
            if (plan.unplacedCount() == 0 && ! partialBins.empty() && planCount <= juce::jmax (10, (int) partialBins.size()))
            {
                count = planCount;
                plan.refine (builder, count);
            }
            else
            {
                // Too many partials for a peak each: resonators spread over the partials from just below the lowest
                // heard to just above the highest.
                double lowest = CorvelSpectrumBuilder::maximumFrequency, highest = 0.0;

                for (const auto& m : byEnergy)
                {
                    lowest = juce::jmin (lowest, m.frequency);
                    highest = juce::jmax (highest, m.frequency);
                }

                const auto below = (float) juce::jmax (0.0, axisPosition (lowest) - 0.004), above = (float) juce::jmin (1.0, axisPosition (highest) + 0.004);
                juce::Array<Point> density;
                density.add ({ 0.0f, 0.0f, 0.0f });
                density.add ({ juce::jmax (1.0e-4f, below - 0.002f), 0.0f, 0.0f });
                density.add ({ juce::jmax (2.0e-4f, below), 1.0f, 0.0f });
                density.add ({ juce::jmin (0.9998f, above), 1.0f, 0.0f });
                density.add ({ juce::jmin (0.9999f, above + 0.002f), 0.0f, 0.0f });
                density.add ({ 1.0f, 0.0f, 0.0f });
                builder.getDensityFunction().restorePoints (withFlatEnds (density));

                if (automaticCount)
                {
                    // Slots land wherever their fixed uniform numbers fall, so some partials take two and others none;
                    // the count grows until every partial heard has one.
                    builder.setResonatorCount (maxResonatorCount);
                    const auto placed = builder.getSpectrum();
                    std::map<int, bool> covered;
                    int chosen = maxResonatorCount;

                    for (int k = 0; k < maxResonatorCount; ++k)
                    {
                        covered[CorvelSpectrumBuilder::binOf (placed.frequencies[(size_t) k], densityBins)] = true;

                        if (k + 1 >= (int) partialBins.size()
                            && std::all_of (partialBins.begin(), partialBins.end(), [&covered] (int bin) { return covered.count (bin) > 0; }))
                        {
                            chosen = k + 1;
                            break;
                        }
                    }

                    count = juce::jlimit (10, maxResonatorCount, chosen);
                }
            }

            builder.setResonatorCount (count);
        }
        else
        {
            builder.setConstraintOff (true);
            std::vector<int> modeBins, diffuseBins;

            for (const auto& m : byEnergy)
                (m.diffuse ? diffuseBins : modeBins).push_back (nearestDensityBin (m.frequency));

            DensityPlan plan (modeBins, diffuseBins, count, automaticCount, builder);
            plan.refine (builder, count);
        }

        fitAmplitudeAndDecay (builder, byEnergy, count, masterDecay);

        out.modes.clear();

        for (const auto& m : modes)
            if (! m.diffuse)
                out.modes.push_back (m);

        out.densityCurve = stateOf (builder.getDensityFunction());
        out.decayCurve = stateOf (builder.getDecayFunction());
        out.amplitudeCurve = stateOf (builder.getAmplitudeFunction());
        out.resonatorCount = count;
        out.masterDecay = masterDecay;
        out.constraintOn = series.found;
        out.baseFrequency = series.found ? (float) series.baseFrequency : 50.0f;
        out.inharmonicity = series.found ? (float) series.inharmonicity : 0.0f;
        out.relaxation = 0.0f;
    }

    //==============================================================================
    juce::Result RecordingFit::analyse (const juce::File& file, FittedSound& out, const std::atomic<bool>* shouldStop, std::atomic<float>* progress)
    {
        return analyse (file, Options(), out, shouldStop, progress);
    }

    juce::Result RecordingFit::analyse (const juce::AudioBuffer<float>& audio, double sampleRate, FittedSound& out, const std::atomic<bool>* shouldStop, std::atomic<float>* progress)
    {
        return analyse (audio, sampleRate, Options(), out, shouldStop, progress);
    }

    juce::Result RecordingFit::analyse (const juce::File& file, const Options& options, FittedSound& out, const std::atomic<bool>* shouldStop, std::atomic<float>* progress)
    {
        if (! file.existsAsFile())
            return juce::Result::fail ("no such recording: " + file.getFullPathName());

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return juce::Result::fail (file.getFileName() + " is not a WAV, AIFF or FLAC recording, or it is damaged");

        if (reader->numChannels < 1 || reader->numChannels > 2)
            return juce::Result::fail (file.getFileName() + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo can be fitted");

        if (reader->sampleRate < 8000.0 || reader->sampleRate > 384000.0)
            return juce::Result::fail (file.getFileName() + " has a sample rate of " + juce::String (reader->sampleRate) + " Hz; 8000 to 384000 Hz can be fitted");

        const auto seconds = (double) reader->lengthInSamples / reader->sampleRate;

        if (seconds > maximumSeconds)
            return juce::Result::fail (file.getFileName() + " is too long to fit (" + juce::String (seconds, 1) + " s; at most " + juce::String (maximumSeconds, 0) + " s)");

        // Enough to find the onset in and analyse after it; a long file at a high rate is not read whole.
        const auto length = (int) juce::jmin (reader->lengthInSamples, (juce::int64) ModeFinder::maximumAnalysedSamples * 4);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, juce::jmax (0, length));

        if (length > 0 && ! reader->read (&audio, 0, length, 0, true, true))
            return juce::Result::fail ("cannot read the audio of " + file.getFileName());

        FittedSound fitted;

        if (auto r = analyse (audio, reader->sampleRate, options, fitted, shouldStop, progress); r.failed())
            return juce::Result::fail (file.getFileName() + ": " + r.getErrorMessage());

        fitted.name = file.getFileNameWithoutExtension();
        out = std::move (fitted);
        return juce::Result::ok();
    }

    juce::Result RecordingFit::analyse (const juce::AudioBuffer<float>& input, double sampleRate, const Options& options, FittedSound& out, const std::atomic<bool>* shouldStop, std::atomic<float>* progress)
    {
        if (auto checked = checkAudio (input, sampleRate); checked.failed())
            return checked;

        // Without its offset: a constant level rings at no frequency, and would leak into the lowest bins.
        auto audio = input;
        float ringing = 0.0f;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            auto* x = audio.getWritePointer (ch);
            const auto mean = std::accumulate (x, x + audio.getNumSamples(), 0.0) / audio.getNumSamples();

            for (int n = 0; n < audio.getNumSamples(); ++n)
                x[n] -= (float) mean;

            ringing = juce::jmax (ringing, audio.getMagnitude (ch, 0, audio.getNumSamples()));
        }

        if (ringing < 1.0e-5f)
            return juce::Result::fail ("the recording is a constant level (DC): nothing rings");

        ModeFinder::Settings settings;
        settings.maximumHz = juce::jmin (double (CorvelSpectrumBuilder::maximumFrequency), 0.499 * sampleRate);
        const auto modes = ModeFinder::find (audio, sampleRate, settings, shouldStop, progress);

        if (shouldStop != nullptr && shouldStop->load())
            return juce::Result::fail ("the analysis was stopped");

        if (modes.empty())
            return juce::Result::fail ("no ringing modes found: the recording sounds like a click, noise or a held tone");

        FittedSound fitted;
        fitModes (modes, options, fitted);
        fitted.name = out.name;
        out = std::move (fitted);
        return juce::Result::ok();
    }

    //==============================================================================
    void RecordingFit::apply (const FittedSound& fit, CorvelProcessor& processor)
    {
        // Through the presets, as a state the user made: the header shows the recording's name as unsaved, and one
        // undo brings back everything before, the preset's name included.
        auto& presets = processor.getPresetManager();
        juce::XmlElement state ("state");
        presets.saveStateToXml (state);

        for (const auto* curve : { fit.densityCurve.get(), fit.decayCurve.get(), fit.amplitudeCurve.get() })
            if (curve != nullptr)
                if (auto* current = state.getChildByName (curve->getTagName()))
                    state.replaceChildElement (current, new juce::XmlElement (*curve));

        const auto& params = processor.getParams();
        const std::pair<skelda::Param*, double> values[] = {
            { params.numModes, (double) fit.resonatorCount },
            { params.masterDecay, (double) fit.masterDecay },
            { params.constraintActive, fit.constraintOn ? 1.0 : 0.0 },
            { params.baseFreq, (double) fit.baseFrequency },
            { params.inharmonicity, (double) fit.inharmonicity },
            { params.relaxation, (double) fit.relaxation },
        };

        if (auto* stored = state.getChildByName ("PARAMS"))
            for (const auto& [param, value] : values)
                stored->setAttribute (param->id, value);

        presets.loadUnsavedState (state, fit.name, &processor.getUndoManager(), "fit to recording");
    }
} // namespace nv::corvel
