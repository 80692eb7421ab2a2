/*
 * Builds a density curve whose narrow peaks each catch one resonator. The constructor picks peak
 * bins from the wanted modes and lays out a coarse grid with the peaks inserted. It then fills the
 * background from the other modes or parks the spare resonators at the bottom of the axis, and
 * solves each peak's height from cumulative samplings of the curve. points() turns the layout into
 * normalised curve points, and refine() checks the heights against the builder's real placement
 * and adjusts them. All steps share the layout, peaks, heights and parking state, so peaks must be
 * chosen before the background is set and heights solved after it.
 */
#include "processor/DensityPlan.h"

#include "processor/RecordingFit.h"

#include <algorithm>
#include <numeric>

namespace nv::corvel::fitting
{
    DensityPlan::DensityPlan (const std::vector<int>& binsWanted, const std::vector<int>& diffuseBins, int count, bool mayPark, const CorvelSpectrumBuilder& builder)
        : positions (samplePositions (densityBins))
    {
        // The placement values are sorted so that solveHeights can use upper_bound on them to find
        // the first resonator lying past a given fraction of the curve.
        for (int k = 0; k < count; ++k)
            uniforms.push_back (builder.getPlacementUniform (k));

        std::sort (uniforms.begin(), uniforms.end());
        choosePeaks (binsWanted, count);

        // Resonators not given a peak of their own; for example, a count of 32 with 10 peaks
        // leaves 22 for the background or the parking place.
        const auto spare = count - (int) peaks.size();
        std::vector<double> backgroundModes;

        // A wanted mode within two bins of a peak counts as covered. unplaced is taken before the
        // diffuse bins are added, so it counts only wanted modes.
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
            // The parking place is used only when the first peak lies above bin 40, clear of the
            // bottom. Otherwise every wanted bin, peaks included, becomes the background.
            if (! peaks.empty() && peaks.front().bin > 40)
                dumpSlots = spare;
            else
                for (auto bin : binsWanted)
                    backgroundModes.push_back (positions[(size_t) bin]);
        }

        // With no spare resonators the background keeps the zero that buildLayout gave it, so all
        // the curve's mass lies in the peaks.
        if (spare > 0 && dumpSlots == 0 && ! backgroundModes.empty())
        {
            for (auto& p : layout)
                if (! p.isPeak)
                    p.y = smoothedDensity (backgroundModes, p.x);

            // The two ends take their neighbours' values, as points() does for the finished curve.
            layout.front().y = layout[1].y;
            layout.back().y = layout[layout.size() - 2].y;
        }

        solveHeights();
    }

    juce::Array<Point> DensityPlan::points() const
    {
        juce::Array<Point> result;

        // The parking place is full height up to the second density bin and falls to zero at the
        // third. Layout points up to there are skipped so that x keeps rising.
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

        // Scaling by the largest value keeps every y within [0, 1]. A curve that is zero
        // everywhere stays zero instead of being divided by zero.
        auto largest = 0.0f;

        for (const auto& p : result)
            largest = juce::jmax (largest, p.y);

        for (auto& p : result)
            p.y = largest > 0.0f ? p.y / largest : 0.0f;

        result.getReference (result.size() - 1).y = result[result.size() - 2].y;
        return dumpSlots > 0 ? result : withFlatEnds (result);
    }

    void DensityPlan::refine (CorvelSpectrumBuilder& builder, int count)
    {
        builder.setResonatorCount (count);
        auto best = heights;
        int bestSingles = -1;

        // Each round writes the curve into the builder and counts, for each peak, the resonators
        // whose density bin lies from three below to two above the peak's bin. bestSingles starts
        // at -1, so the first round is always kept.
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

            // An empty peak grows by 30% plus 5% of the mean height, so a peak at zero can still
            // rise: height 0 with mean 2 becomes 0.1. A crowded peak shrinks to three quarters.
            for (size_t i = 0; i < peaks.size(); ++i)
                if (caught[i] == 0)
                    heights[i] = heights[i] * 1.3 + 0.05 * mean;
                else if (caught[i] > 1)
                    heights[i] *= 0.75;

            placeHeights();
        }

        // The best heights found are written back to the builder, even when there are no peaks and
        // no round ran.
        heights = best;
        placeHeights();
        builder.getDensityFunction().restorePoints (points());
    }

    bool DensityPlan::isPeak (int bin) const noexcept
    {
        // A peak claims two bins on either side, the same window whose mass solveHeights fixes.
        return std::any_of (peaks.begin(), peaks.end(), [bin] (const Peak& p) { return std::abs (p.bin - bin) <= 2; });
    }

    double DensityPlan::smoothedDensity (const std::vector<double>& xs, double x) noexcept
    {
        double sum = 0.0;

        for (auto m : xs)
        {
            // Each mode adds a Gaussian of width 0.02 axis units. A mode at x adds 1, and one 0.02
            // away adds exp(-0.5) ≈ 0.61.
            const auto d = (x - m) / 0.02;
            sum += std::exp (-0.5 * d * d);
        }

        return sum;
    }

    void DensityPlan::buildLayout()
    {
        layout.clear();

        // A grid point every twentieth of the axis. Inner points closer than four density bins to
        // a peak are dropped, while both ends always stay. Peaks are limited to bins 4 through
        // densityBins - 5, so a peak never sits on an end and baseUnder always has two neighbours.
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

    void DensityPlan::choosePeaks (const std::vector<int>& binsWanted, int count)
    {
        const auto budget = RecordingFit::maximumCurvePoints - 3; // room for the parking place's points

        // Modes are taken strongest first. Bins within four of either end, or within two of a
        // chosen peak, are skipped. The peak that pushes the layout over the budget is removed
        // again, and the choice ends there.
        for (auto bin : binsWanted)
        {
            if ((int) peaks.size() >= count)
                break;

            if (bin < 4 || bin > densityBins - 5 || isPeak (bin))
                continue;

            peaks.push_back ({ bin });
            // Peaks stay sorted by bin because solveHeights walks them from low to high, adding up
            // the mass below each one.
            std::sort (peaks.begin(), peaks.end(), [] (const Peak& a, const Peak& b) { return a.bin < b.bin; });
            buildLayout();

            if ((int) layout.size() > budget)
            {
                peaks.erase (std::find_if (peaks.begin(), peaks.end(), [bin] (const Peak& p) { return p.bin == bin; }));
                buildLayout();
                break;
            }
        }

        // This final build also gives a layout when no peak was chosen.
        buildLayout();
    }

    /** Samples the curve as the builder does, cumulated in double. */
    std::vector<double> DensityPlan::cumulative (const std::vector<double>& peakHeights) const
    {
        // The same layout as points(), but with each peak at baseUnder plus the given height, the
        // parking place at dumpHeight, and no scaling.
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

        // Negative samples count as zero. sums[j] holds the mass of bins 0 through j, so
        // sums.back() is the whole curve's mass.
        for (size_t j = 0; j < samples.size(); ++j)
            sums[j] = sum += juce::jmax (0.0f, samples[j]);

        return sums;
    }

    void DensityPlan::solveHeights()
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
            // The window's mass from two bins below to two bins above the peak, with every peak at
            // height 1 minus with every peak at 0.
            massPerUnit[i] = (rangeTop (raised, b) - rangeBelow (raised, b)) - (rangeTop (flat, b) - rangeBelow (flat, b));
        }

        backgroundMass = flat.back();
        // The mass past the last peak's window. When it is zero, the last peak may take the
        // cumulative curve all the way to 1.
        const auto afterLast = flat.back() - rangeTop (flat, peaks.back().bin);
        const auto n = (int) uniforms.size();
        auto total = 1.0;

        if (dumpSlots > 0)
        {
            // The parking place alone is background: its share of the total takes exactly the spare resonators.
            dumpHeight = 1.0;
            const auto parked = cumulative (heights).back();
            // Worked example: dumpSlots 3 with uniforms[2] = 0.2 and uniforms[3] = 0.3 gives a
            // share of 0.25. A parked mass of 5 then makes the total 20. backgroundMass 0 ends the
            // loop after one pass.
            const auto share = 0.5 * (uniforms[(size_t) dumpSlots - 1] + uniforms[(size_t) dumpSlots]);
            total = parked / share;
            backgroundMass = 0.0;
        }
        else if (backgroundMass > 0.0)
        {
            // The total is first guessed as twice the background, then moved toward the background
            // plus the mass the peaks add. With no background at all it stays 1 and one pass is
            // made.
            total = 2.0 * backgroundMass;
        }

        const auto background = dumpSlots > 0 ? cumulative (heights) : flat;

        for (int iteration = 0; iteration < 60; ++iteration)
        {
            double added = 0.0;

            for (size_t i = 0; i < peaks.size(); ++i)
            {
                const auto b = peaks[i].bin;
                // below is the fraction of the total lying before this peak's window, including
                // the mass of lower peaks. next is the first resonator whose value lies past it.
                const auto below = (rangeBelow (background, b) + added) / total;
                const auto next = (size_t) (std::upper_bound (uniforms.begin(), uniforms.end(), below) - uniforms.begin());
                const bool last = i + 1 == peaks.size() && afterLast <= 1.0e-12 * juce::jmax (1.0, backgroundMass);
                double target;

                // The window's top aims halfway between that resonator's value and the next one,
                // so exactly one value falls inside the window. The last peak with nothing after
                // it takes the rest up to 1, and with no resonator left the height is 0. Example:
                // total 10, below 0.32, values 0.35 and 0.45 give a target of 0.4, so the window
                // must end at mass 4.
                if (next >= (size_t) n)
                    target = below;
                else if (last || next + 1 >= (size_t) n)
                    target = last ? 1.0 : 0.5 * (uniforms[next] + 1.0);
                else
                    target = 0.5 * (uniforms[next] + uniforms[next + 1]);

                const auto need = target * total - rangeTop (background, b) - added;
                // Never negative. The floor on the mass per unit keeps a peak with no mass from
                // dividing by zero.
                heights[i] = juce::jmax (0.0, need) / juce::jmax (1.0e-12, massPerUnit[i]);
                added += heights[i] * massPerUnit[i];
            }

            if (backgroundMass <= 0.0)
                break;

            // The total moves halfway toward the real total on each pass, for at most 60 passes.
            total = 0.5 * total + 0.5 * (backgroundMass + added);
        }

        placeHeights();
    }

    void DensityPlan::placeHeights()
    {
        // Peaks stand on their higher neighbour, so this must run after the non-peak points hold
        // their final y.
        for (size_t i = 0; i < layout.size(); ++i)
            if (layout[i].isPeak)
                layout[i].y = baseUnder (i) + heights[(size_t) layout[i].peak];
    }
} // namespace nv::corvel::fitting
