/*
 * Searches the modes for a harmonic or stretched series. Candidate bases are each of the eight
 * strongest modes divided by 1 to 8, kept within 20 to 1000 Hz. Each base is tried with 201
 * inharmonicities and scored by weighted closeness times how full its run of partials is. Two
 * refinement rounds then fix the partial numbers, fit the base as a weighted log mean and search
 * the inharmonicity narrowly. The refined series is scored again and accepted only past fixed
 * thresholds.
 */
#include "processor/SeriesFit.h"

#include "processor/RecordingFit.h"

#include <algorithm>

namespace nv::corvel
{
    namespace fitting
    {
        namespace
        {
            int nearestPartial (double hz, double f0, double b) noexcept
            {
                // n sqrt (1 + b (n - 1)^2) = r, solved for n by Newton's method from the harmonic guess.
                const auto r = hz / f0;
                auto n = r;

                // Skipped when b is 0, which leaves the harmonic ratio to round; six steps from
                // that guess.
                for (int i = 0; i < 6 && b > 0.0; ++i)
                {
                    const auto m = n - 1.0;
                    const auto g = n * n * (1.0 + b * m * m) - r * r;
                    const auto dg = 2.0 * n * (1.0 + b * m * m) + 2.0 * n * n * b * m;
                    n -= g / dg;
                }

                // Never below partial 1, so a mode under f0 maps to the first partial.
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
                    // Error is measured in tolerances, so below 1 means within 20 cents.
                    const auto error = centsBetween (modes[i].frequency, RecordingFit::partialFrequency (f0, inharmonicity, n)) / tolerance;

                    if (std::abs (error) < 1.0)
                    {
                        // A parabolic credit: 10 cents off gives an error of 0.5 and earns 0.75 of
                        // the mode's weight.
                        s.explained += weights[i] * (1.0 - error * error);
                        hit.push_back (n);
                    }
                }

                std::sort (hit.begin(), hit.end());
                // Two modes on one partial count as one hit.
                hit.erase (std::unique (hit.begin(), hit.end()), hit.end());
                s.hits = (int) hit.size();
                s.highest = hit.empty() ? 0 : hit.back();
                // Hits on partials 2, 4 and 6 give occupancy 3/6 = 0.5, so the score is 0.75 of
                // the explained weight.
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
                        // Dividing out the partial number and its stretch leaves each mode's own
                        // estimate of f0; averaging the logs weights cents evenly.
                        sum += weights[i] * std::log (modes[i].frequency / (partial[i] * std::sqrt (1.0 + b * m * m)));
                        sw += weights[i];
                    }

                // findSeries calls this only after at least two modes got a partial number.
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
        } // namespace

        std::vector<Mode> strongestFirst (std::vector<Mode> modes)
        {
            // A stable sort keeps equal-energy modes in their input order.
            std::stable_sort (modes.begin(), modes.end(), [] (const Mode& a, const Mode& b) { return a.energy() > b.energy(); });
            return modes;
        }
    } // namespace fitting

    //==============================================================================
    double RecordingFit::partialFrequency (double baseFrequency, double inharmonicity, int n) noexcept
    {
        const auto b = inharmonicity * inharmonicity * inharmonicity;
        const auto m = n - 1.0;
        // f0 100 Hz, inharmonicity 0.1: b is 0.001, so partial 3 lies at 300 sqrt (1.004), about
        // 300.6 Hz.
        return n * baseFrequency * std::sqrt (1.0 + b * m * m);
    }

    RecordingFit::Series RecordingFit::findSeries (const std::vector<Mode>& allModes)
    {
        using namespace fitting;
        Series series;
        auto modes = strongestFirst (allModes);

        // Only the 60 strongest modes take part.
        if (modes.size() > 60)
            modes.resize (60);

        // Fewer than four modes can never reach the four hits that acceptance needs.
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

        // At most 64 candidate bases.
        for (size_t i = 0; i < juce::jmin ((size_t) 8, modes.size()); ++i)
            for (int n = 1; n <= 8; ++n)
                if (const auto f0 = modes[i].frequency / n; f0 >= 20.0 && f0 <= 1000.0)
                    bases.push_back (f0);

        SeriesScore best;
        double bestBase = 0.0, bestInharmonicity = 0.0;

        for (auto f0 : bases)
            for (int step = 0; step <= 200; ++step)
            {
                // Inharmonicity runs from 0 to 1 in steps of 0.005.
                const auto inharmonicity = step / 200.0;
                const auto s = scoreSeries (modes, weights, f0, inharmonicity, seriesTolerance);

                // A strict comparison keeps the earliest of tied candidates.
                if (s.score > best.score)
                {
                    best = s;
                    bestBase = f0;
                    bestInharmonicity = inharmonicity;
                }
            }

        // A zero score means no candidate placed any mode within tolerance.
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

            // A base fit needs at least two assigned modes; otherwise no series is reported.
            if (std::count_if (partial.begin(), partial.end(), [] (int n) { return n > 0; }) < 2)
                return series;

            auto bestResidual = 1.0e300;
            // The first round searches plus or minus 0.01 and the second plus or minus 0.001, both
            // clamped to 0 to 1.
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

        // Rescored with the refined base and inharmonicity, so the reported figures match what is
        // returned.
        best = scoreSeries (modes, weights, bestBase, bestInharmonicity, seriesTolerance);
        series.baseFrequency = bestBase;
        series.inharmonicity = bestInharmonicity;
        series.explained = best.explained;
        series.partialsHit = best.hits;
        series.highestPartial = best.highest;
        // Accepts a series that explains 80 % of the weight, hits at least four partials and fills
        // at least half of those up to the highest hit.
        series.found = best.explained >= 0.8 && best.hits >= 4 && best.hits * 2 >= best.highest && bestBase >= 20.0 && bestBase <= 1000.0;
        return series;
    }
} // namespace nv::corvel
