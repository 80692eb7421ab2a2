#pragma once

#include "processor/FitCurves.h"

#include <vector>

namespace nv::corvel::fitting
{
    /** A density curve of narrow peaks at the strongest modes over a smooth background for the rest: each peak one
        point, reached and left by segments bent to their limit so that it fills a single bin, its height chosen so
        that exactly one resonator lands on it. */
    class DensityPlan
    {
    public:
        /** binsWanted: a density bin for each mode, strongest first. Parking is allowed where no constraint masks the
            bottom of the axis. */
        DensityPlan (const std::vector<int>& binsWanted, const std::vector<int>& diffuseBins, int count, bool mayPark, const CorvelSpectrumBuilder& builder);

        juce::Array<Point> points() const;

        /** Corrects the solved heights against where the builder really places the resonators (the solution
            neglects how far each bent side reaches), keeping the heights that give the most peaks exactly one.
            Leaves the builder with the best curve and the count. */
        void refine (CorvelSpectrumBuilder& builder, int count);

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

        bool isPeak (int bin) const noexcept;
        static double smoothedDensity (const std::vector<double>& xs, double x) noexcept;
        void buildLayout();
        void choosePeaks (const std::vector<int>& binsWanted, int count);
        std::vector<double> cumulative (const std::vector<double>& peakHeights) const;

        /** A peak stands on the higher of its neighbours, so that both its sides keep one bend whatever its
            height: the curve stays affine in the height, which the solution relies on. */
        double baseUnder (size_t i) const { return juce::jmax (layout[i - 1].y, layout[i + 1].y); }

        double rangeBelow (const std::vector<double>& sums, int bin) const { return bin - 3 >= 0 ? sums[(size_t) (bin - 3)] : 0.0; }
        double rangeTop (const std::vector<double>& sums, int bin) const { return sums[(size_t) juce::jmin (densityBins - 1, bin + 2)]; }
        void solveHeights();
        void placeHeights();

        std::vector<float> positions;
        std::vector<float> uniforms;
        std::vector<Peak> peaks;
        std::vector<LayoutPoint> layout;
        std::vector<double> heights;
        int dumpSlots = 0, unplaced = 0;
        double dumpHeight = 1.0, backgroundMass = 0.0;
    };
} // namespace nv::corvel::fitting
