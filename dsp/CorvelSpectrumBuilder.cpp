/*
 * Builds the resonator spectrum (a frequency, gain and decay time per slot) from three editable
 * curves and a harmonic constraint drawn from a chord's partials. Each slot owns a fixed
 * stratified uniform. Frequencies come from inverse-transform sampling of the density curve masked
 * by the constraint, and gains and decays are read from the curve bin each slot lands in. Setters
 * store requests in atomics and set bits in pendingWork. Whichever thread wins `busy` copies the
 * requests in and runs the rebuilds, while readers and curve listeners spin on the same flag. Each
 * finished pass copies the spectrum into both `published` and `displayed`.
 */
#include "dsp/CorvelSpectrumBuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

namespace nv::corvel
{
    CorvelSpectrumBuilder::CorvelSpectrumBuilder()
        : densityFunction ("densityFunction", minimumFrequency, maximumFrequency, true, 0.0f, 1.0f, false),
          decayFunction ("decayFunction", minimumFrequency, maximumFrequency, true, 10.0f, 200.0f, false),
          amplitudeFunction ("amplitudeFunction", minimumFrequency, maximumFrequency, true, 0.0f, 1.0f, false)
    {
        // Ten strata per ten consecutive slots, visited so that neighbouring slots land far apart.
        static constexpr float strata[] = { 0.0f, 0.5f, 0.1f, 0.6f, 0.2f, 0.7f, 0.3f, 0.8f, 0.4f, 0.9f };
        // A fixed seed gives every instance the same uniforms, so one count and one set of curves
        // always yield the same frequencies.
        juce::Random random (4180);

        // Slot k draws from stratum k mod 10, within [s, s + 0.1). Slot 0 falls in [0, 0.1), slot
        // 1 in [0.5, 0.6) and slot 2 in [0.1, 0.2), so any ten consecutive slots cover all ten
        // tenths of [0, 1).
        for (int stratum = 0; stratum < 10; ++stratum)
            for (int k = stratum; k < maxSlots; k += 10)
                uniforms[static_cast<size_t> (k)] = strata[stratum] + 0.1f * random.nextFloat();

        // Slot indices in ascending order of their uniforms, for computeSlots' single forward
        // pass.
        std::iota (slotsByUniform.begin(), slotsByUniform.end(), 0);
        std::sort (slotsByUniform.begin(), slotsByUniform.end(), [this] (int a, int b) { return uniforms[(size_t) a] < uniforms[(size_t) b]; });

        // The first chord ratio starts at 1, the same single-note chord that setChord falls back
        // to.
        requestedChord[0].store (1.0f);
        spectrum.frequencies.fill (100.0f);
        spectrum.gains.fill (0.0f);
        spectrum.decayTimes.fill (1.0f);
        // The mask starts all ones, so until constraint work first runs, the density passes
        // through unmasked.
        constraintMask.fill (1.0f);

        // Curve edits then arrive in functionChanged; the destructor removes the same three
        // listeners.
        for (auto* f : { &densityFunction, &decayFunction, &amplitudeFunction })
            f->addListener (this);

        // The density curve is sampled before frequencies are placed, since placement reads it.
        // Placement sets each slot's curve bin, and rebuildDecays and rebuildGains then recompute
        // every slot from the freshly sampled decay and amplitude curves.
        sampleDensityCurve();
        rebuildFrequencies();
        decayFunction.sample (decaySamples.data(), curveBins);
        rebuildDecays();
        amplitudeFunction.sample (amplitudeSamples.data(), curveBins);
        rebuildGains();
        publish();
    }

    CorvelSpectrumBuilder::~CorvelSpectrumBuilder()
    {
        for (auto* f : { &densityFunction, &decayFunction, &amplitudeFunction })
            f->removeListener (this);
    }

    int CorvelSpectrumBuilder::binOf (float hz, int numBins) noexcept
    {
        // Computed once, on the first call.
        static const double logRange = std::log (double (maximumFrequency) / minimumFrequency);
        // Hz maps logarithmically onto [0, 1]: minimumFrequency or below gives bin 0, and
        // maximumFrequency gives floor(numBins + 0.001) = numBins, which jmin pulls back to the
        // last bin.
        const auto x = juce::jlimit (0.0, 1.0, std::log (double (hz) / minimumFrequency) / logRange);
        // The nudge keeps a bin's own lower edge, rounded to float, inside that bin.
        return juce::jmin (numBins - 1, static_cast<int> (std::floor (x * numBins + 1.0e-3)));
    }

    float CorvelSpectrumBuilder::binLowerEdge (int bin, int numBins) noexcept
    {
        // Bin 0 gives minimumFrequency; the clamp keeps rounding inside the frequency range.
        const auto f = minimumFrequency * std::pow (1000.0, double (bin) / numBins);
        return static_cast<float> (juce::jlimit (double (minimumFrequency), double (maximumFrequency), f));
    }

    namespace
    {
        // Each density bin's lower edge and the curve bin it falls in, computed once when the library loads: a pow and
        // a log for each of up to 1000 slots were most of a rebuild's cost, which a played note pays on the audio thread.
        struct DensityBinTables
        {
            std::array<float, CorvelSpectrumBuilder::densityBins> lowerEdges {};
            // Each lower edge's curve bin comes from binOf, so it matches the placement's binning.
            std::array<int, CorvelSpectrumBuilder::densityBins> curveBins {};

            DensityBinTables()
            {
                for (int bin = 0; bin < CorvelSpectrumBuilder::densityBins; ++bin)
                {
                    lowerEdges[(size_t) bin] = CorvelSpectrumBuilder::binLowerEdge (bin, CorvelSpectrumBuilder::densityBins);
                    curveBins[(size_t) bin] = CorvelSpectrumBuilder::binOf (lowerEdges[(size_t) bin], CorvelSpectrumBuilder::curveBins);
                }
            }
        };

        // Built during static initialisation, before any builder exists.
        const DensityBinTables densityBinTables;

        // The lowest float of every bin, so that a float logarithm and a comparison or two find a bin where binOf's
        // double logarithm cost a chord two per partial. Found from binOf itself, so both always agree.
        template <int numBins>
        struct BinThresholds
        {
            // lowest[bin] is the smallest float that binOf puts in that bin or above; lowest[0] is
            // -infinity, so find never walks below bin 0.
            std::array<float, size_t (numBins)> lowest {};
            // Converts log(hz / minimumFrequency) into bin units for find's first guess.
            const float scale = float (numBins) / std::log (CorvelSpectrumBuilder::maximumFrequency / CorvelSpectrumBuilder::minimumFrequency);

            BinThresholds()
            {
                lowest[0] = -std::numeric_limits<float>::infinity();

                for (int bin = 1; bin < numBins; ++bin)
                {
                    // True for every hz at or above the bin's start; this monotone test is what
                    // the bisection needs.
                    const auto inBin = [bin] (float hz) { return CorvelSpectrumBuilder::binOf (hz, numBins) >= bin; };
                    auto below = CorvelSpectrumBuilder::binLowerEdge (bin, numBins), above = below;

                    // Widens the bracket: below ends outside the bin and above ends inside it.
                    while (inBin (below))
                        below *= 0.99999f;

                    while (! inBin (above))
                        above *= 1.00001f;

                    // Positive floats order as their bit patterns: bisect those to the first float inside.
                    auto low = std::bit_cast<uint32_t> (below), high = std::bit_cast<uint32_t> (above);

                    // Invariant: low's float is outside the bin and high's is inside. It ends with
                    // adjacent bit patterns, so high is the first float inside.
                    while (high - low > 1)
                    {
                        const auto middle = low + (high - low) / 2;
                        (inBin (std::bit_cast<float> (middle)) ? high : low) = middle;
                    }

                    lowest[(size_t) bin] = std::bit_cast<float> (high);
                }
            }

            int find (float hz) const noexcept
            {
                // A float logarithm lands within a bin of the answer; the table settles it.
                const auto clamped = juce::jlimit (CorvelSpectrumBuilder::minimumFrequency, CorvelSpectrumBuilder::maximumFrequency, hz);
                auto bin = juce::jlimit (0, numBins - 1, static_cast<int> (std::log (clamped / CorvelSpectrumBuilder::minimumFrequency) * scale));

                // The walks end at the bin with lowest[bin] ≤ hz < lowest[bin + 1], which is
                // binOf's answer. Unclamped hz below the range gives bin 0, and hz above it gives
                // the last bin.
                while (bin > 0 && lowest[(size_t) bin] > hz)
                    --bin;

                while (bin < numBins - 1 && lowest[(size_t) bin + 1] <= hz)
                    ++bin;

                return bin;
            }
        };

        const BinThresholds<CorvelSpectrumBuilder::densityBins> densityThresholds;
        const BinThresholds<CorvelSpectrumBuilder::curveBins> curveThresholds;
    }

    // Table-based equivalents of binOf at the two fixed bin counts.
    int CorvelSpectrumBuilder::densityBinOf (float hz) noexcept { return densityThresholds.find (hz); }
    int CorvelSpectrumBuilder::curveBinOf (float hz) noexcept { return curveThresholds.find (hz); }

    //==============================================================================
    void CorvelSpectrumBuilder::setResonatorCount (int n)
    {
        // Clamped to [0, maxSlots]: a request for more than maxSlots gives maxSlots, and a
        // negative one gives 0.
        requestedCount.store (juce::jlimit (0, maxSlots, n));
        // Runs now if nothing holds the builder; otherwise the current holder picks the bit up
        // before releasing.
        request (countWork);
    }

    void CorvelSpectrumBuilder::setConstraintOff (bool off)
    {
        requestedConstraintOff.store (off);
        request (frequenciesWork);
    }

    void CorvelSpectrumBuilder::setRelaxation (float normalised)
    {
        requestedRelaxation.store (normalised);
        // Relaxation, base frequency, inharmonicity and the upper limit all request constraint
        // work, which rebuilds the mask and then the frequencies.
        request (constraintWork);
    }

    void CorvelSpectrumBuilder::setBaseFrequency (float hz)
    {
        requestedBaseFrequency.store (hz);
        request (constraintWork);
    }

    void CorvelSpectrumBuilder::setInharmonicity (float value)
    {
        requestedInharmonicity.store (value);
        request (constraintWork);
    }

    void CorvelSpectrumBuilder::setMasterDecay (float seconds)
    {
        requestedMasterDecay.store (seconds);
        // Only the decay times are recomputed; frequencies stay as they are.
        request (masterDecayWork);
    }

    void CorvelSpectrumBuilder::setUpperFrequencyLimit (float hz)
    {
        requestedUpperLimit.store (hz);
        request (constraintWork);
    }

    // Unlike the other setters it only marks the work; the rebuild runs the next time any caller
    // drains pending work through request or unlockAndRunPending.
    void CorvelSpectrumBuilder::setChord (const float* ratios, int count) noexcept
    {
        static constexpr float single = 1.0f;

        if (count <= 0)
        {
            // An empty or negative count becomes a single ratio of 1.
            ratios = &single;
            count = 1;
        }

        // Counts above maxChordNotes are truncated, and only the kept ratios are compared and
        // stored.
        count = juce::jmin (count, maxChordNotes);
        bool same = count == requestedChordSize.load();

        for (int i = 0; i < count && same; ++i)
            same = ratios[i] == requestedChord[(size_t) i].load();

        // An unchanged chord queues nothing, so repeating one costs only the comparison.
        if (same)
            return;

        // The ratios before their count, and both before the request: a rebuild that reads them half-written is
        // followed by one that reads them whole.
        for (int i = 0; i < count; ++i)
            requestedChord[(size_t) i].store (ratios[i]);

        requestedChordSize.store (count);
        pendingWork.fetch_or (constraintWork);
    }

    nv::corvel::Spectrum CorvelSpectrumBuilder::getSpectrum()
    {
        // Spins for `busy`, copies, then drains any work queued meanwhile before releasing.
        lockForMessageThread();
        auto copy = spectrum;
        unlockAndRunPending();
        return copy;
    }

    int CorvelSpectrumBuilder::getPartialCount()
    {
        lockForMessageThread();
        const auto n = partialCount;
        unlockAndRunPending();
        return n;
    }

    std::vector<float> CorvelSpectrumBuilder::getPartials()
    {
        lockForMessageThread();
        // Only the partialCount entries the last constraint rebuild filled.
        std::vector<float> copy (partials.begin(), partials.begin() + partialCount);
        unlockAndRunPending();
        return copy;
    }

    //==============================================================================
    void CorvelSpectrumBuilder::request (int work)
    {
        // A work of 0, as unlockAndRunPending passes, adds nothing but still drains whatever is
        // pending.
        pendingWork.fetch_or (work);

        // Whoever holds `busy` picks up pending work before and after releasing it, so nothing is lost.
        while (pendingWork.load() != 0)
        {
            // Another holder will see the bit. The loop re-checks after each release because work
            // set between this thread's last drain and its release would otherwise wait.
            if (busy.exchange (true))
                return;

            runPendingWork();
            busy.store (false);
        }
    }

    void CorvelSpectrumBuilder::lockForMessageThread()
    {
        // Yield-spins instead of blocking, on the same flag request uses.
        while (busy.exchange (true))
            std::this_thread::yield();
    }

    void CorvelSpectrumBuilder::unlockAndRunPending()
    {
        // Runs pending work while still holding `busy`, and request(0) after the release catches
        // anything set in between.
        runPendingWork();
        busy.store (false);
        request (0);
    }

    void CorvelSpectrumBuilder::runPendingWork()
    {
        // Exchanging to 0 means bits set during a pass trigger another pass. Each pass first
        // snapshots every requested value, and chordSize is clamped to at least 1.
        for (auto work = pendingWork.exchange (0); work != 0; work = pendingWork.exchange (0))
        {
            constraintOff = requestedConstraintOff.load();
            relaxation = requestedRelaxation.load();
            baseFrequency = requestedBaseFrequency.load();
            inharmonicity = requestedInharmonicity.load();
            masterDecay = requestedMasterDecay.load();
            upperFrequencyLimit = requestedUpperLimit.load();
            chordSize = juce::jlimit (1, maxChordNotes, requestedChordSize.load());

            for (size_t i = 0; i < size_t (chordSize); ++i)
                chordRatios[i] = requestedChord[i].load();

            // Constraint work ends with a frequency rebuild itself, hence the else: frequencies
            // are never rebuilt twice in one pass.
            if (work & constraintWork)
                rebuildConstraint();
            else if (work & frequenciesWork)
                rebuildFrequencies();

            // The count changes after frequencies are placed at the old count. Growing from 10 to
            // 1000 then computes only slots 10 to 999; shrinking just lowers the count.
            if (work & countWork)
                setCount (requestedCount.load());

            if (work & masterDecayWork)
                rebuildDecays();

            // Once per pass, so readers see each pass's result.
            publish();
        }
    }

    void CorvelSpectrumBuilder::functionChanged (skelda::SkeldaFunction* f)
    {
        // Takes the flag directly rather than queueing, since the curve is sampled here on the
        // message thread.
        lockForMessageThread();

        if (f == &densityFunction)
        {
            sampleDensityCurve();
            rebuildFrequencies();
        }
        else if (f == &decayFunction)
        {
            decayFunction.sample (decaySamples.data(), curveBins);
            rebuildDecays();
        }
        else if (f == &amplitudeFunction)
        {
            amplitudeFunction.sample (amplitudeSamples.data(), curveBins);
            rebuildGains();
        }

        publish();
        unlockAndRunPending();

        if (changeCounter != nullptr)
        {
            const auto next = changeCounter->getValue() + 1.0;
            // Counts curve edits modulo 100: 98 becomes 99, and 99 wraps to 0. The update is done
            // after the builder is released.
            changeCounter->setValue (skelda::Param::fromState, nullptr, next >= 100.0 ? 0.0 : next);
        }
    }

    //==============================================================================
    void CorvelSpectrumBuilder::sampleDensityCurve()
    {
        // Sampled only with more than three points; otherwise every bin weighs 1, so the density
        // is uniform.
        if (densityFunction.getNumPoints() > 3)
            densityFunction.sample (densityCurveSamples.data(), densityBins);
        else
            densityCurveSamples.fill (1.0f);
    }

    void CorvelSpectrumBuilder::rebuildConstraint()
    {
        // b is inharmonicity cubed. Partial n is n·base·√(1 + b(n−1)²), so the first partial is
        // never shifted and higher ones stretch upward. For example, inharmonicity 0.5 gives b =
        // 0.125, and partial 3 is 3·base·√1.5 ≈ 3.67·base.
        const auto b = inharmonicity * inharmonicity * inharmonicity;
        partialCount = 0;

        // Each note's partial bands mark only where they start and end; one pass over the bins then fills the mask,
        // however many notes and however wide the bands.
        for (size_t note = 0; note < size_t (chordSize); ++note)
        {
            const auto noteBase = baseFrequency * chordRatios[note];
            // At most floor(limit / noteBase) partials per note, clamped to [0, maxSlots]: a limit
            // of 2000 Hz with a 110 Hz note gives 18.
            const auto c = static_cast<int> (std::floor (upperFrequencyLimit / noteBase));
            const auto maximumPartials = juce::jlimit (0, maxSlots, c);
            const auto first = partialCount;

            for (int n = 1; n <= maximumPartials; ++n)
            {
                const auto m = static_cast<float> (n - 1);
                const auto f = static_cast<float> (n) * noteBase * std::sqrt (1.0f + b * m * m);

                // Partials only grow with n, so the first one at or above maximumFrequency ends
                // the note.
                if (f >= maximumFrequency)
                    break;

                partials[static_cast<size_t> (partialCount++)] = f;
            }

            for (int i = first; i < partialCount; ++i)
            {
                const auto lower = partials[static_cast<size_t> (i)];
                const auto next = i + 1 < partialCount ? partials[static_cast<size_t> (i + 1)] : maximumFrequency;
                const auto lowerBin = densityThresholds.find (lower);
                // A band runs from the partial's bin to the bin a relaxation fraction of the way
                // to the next partial, or to maximumFrequency for the last one. With 0.5 and
                // partials at 100 and 200 Hz, it covers 100 to 150 Hz; with 0 it covers the
                // partial's own bin only.
                const auto upperBin = relaxation == 0.0f ? lowerBin : densityThresholds.find (lower + relaxation * (next - lower));
                ++coverageSteps[static_cast<size_t> (lowerBin)];
                // +1 where a band starts and −1 just past where it ends; upperBin + 1 can reach
                // densityBins, so coverageSteps has one more entry than the bins.
                --coverageSteps[static_cast<size_t> (upperBin + 1)];
            }
        }

        int covering = 0;

        for (size_t bin = 0; bin < densityBins; ++bin)
        {
            // The running sum counts the bands covering this bin. Steps are zeroed in the same
            // pass so the next rebuild starts clean, and the extra last entry is cleared after the
            // loop.
            covering += coverageSteps[bin];
            coverageSteps[bin] = 0;
            constraintMask[bin] = static_cast<float> (covering > 0);
        }

        coverageSteps[densityBins] = 0;
        rebuildFrequencies();
    }

    void CorvelSpectrumBuilder::rebuildFrequencies()
    {
        float sum = 0.0f;

        for (size_t j = 0; j < densityBins; ++j)
        {
            // constraintOff bypasses the mask without discarding it, so switching back needs no
            // constraint rebuild.
            densitySamples[j] = densityCurveSamples[j] * (constraintOff ? 1.0f : constraintMask[j]);
            sum += densitySamples[j];
        }

        // An all-zero product, from the curve or from the mask, falls back to uniform density over
        // every bin instead of dividing by zero.
        if (sum == 0.0f)
        {
            densitySamples.fill (1.0f);
            sum = float (densityBins);
        }

        // A normalised cumulative sum, whose last entry is 1 up to float rounding.
        cumulativeDensity[0] = densitySamples[0] / sum;

        for (size_t j = 1; j < densityBins; ++j)
            cumulativeDensity[j] = cumulativeDensity[j - 1] + densitySamples[j] / sum;

        computeSlots (0, spectrum.resonatorCount);
    }

    void CorvelSpectrumBuilder::computeSlots (int first, int count)
    {
        // Visiting the slots in the order of their uniforms, each one's bin (the first whose cumulative density reaches
        // it) lies at or after the previous one's: one pass over the bins places them all.
        int bin = 0;

        for (const auto k : slotsByUniform)
        {
            // When the count grows, only the new slots are written; the rest are skipped, and bin
            // still only moves forward because the uniforms ascend.
            if (k < first || k >= first + count)
                continue;

            const auto slot = static_cast<size_t> (k);
            const auto u = uniforms[slot];

            // Capped at the last bin, so a uniform above the rounded final total still gets a bin.
            while (bin < densityBins - 1 && cumulativeDensity[(size_t) bin] < u)
                ++bin;

            // Without relaxation, every slot in a density bin shares that bin's lower edge and its
            // precomputed curve bin.
            auto f = densityBinTables.lowerEdges[(size_t) bin];
            auto curveBin = densityBinTables.curveBins[(size_t) bin];

            if (relaxation != 0.0f)
            {
                // With relaxation, the slot's uniform is added as a sub-hertz offset that
                // separates slots in the same bin, and the curve bin is found again because the
                // offset can cross a curve-bin edge.
                f += u;
                curveBin = curveThresholds.find (f);
            }

            spectrum.frequencies[slot] = f;
            slotCurveBins[slot] = curveBin;
            // Gain and decay are set here because they depend on the curve bin just assigned.
            spectrum.gains[slot] = gainOf (slot);
            spectrum.decayTimes[slot] = decayTimeOf (slot);
        }
    }

    float CorvelSpectrumBuilder::decayTimeOf (size_t slot) const noexcept
    {
        // A sample s gives (1.9·s + 0.1) times the master decay: s = 0 gives 0.1×, s = 1 gives 2×,
        // and s = 0.5 gives 1.05×.
        return (decaySamples[static_cast<size_t> (slotCurveBins[slot])] * 1.9f + 0.1f) * masterDecay;
    }

    float CorvelSpectrumBuilder::gainOf (size_t slot) const noexcept
    {
        return amplitudeSamples[static_cast<size_t> (slotCurveBins[slot])];
    }

    void CorvelSpectrumBuilder::rebuildDecays()
    {
        // Reuses the stored curve bins, so no slot is placed again.
        for (size_t k = 0; k < static_cast<size_t> (spectrum.resonatorCount); ++k)
            spectrum.decayTimes[k] = decayTimeOf (k);
    }

    void CorvelSpectrumBuilder::rebuildGains()
    {
        for (size_t k = 0; k < static_cast<size_t> (spectrum.resonatorCount); ++k)
            spectrum.gains[k] = gainOf (k);
    }

    void CorvelSpectrumBuilder::setCount (int n)
    {
        // Growing computes only the added slots. Shrinking leaves the dropped slots' values in
        // place, and growing again recomputes them.
        if (n > spectrum.resonatorCount)
            computeSlots (spectrum.resonatorCount, n - spectrum.resonatorCount);

        spectrum.resonatorCount = n;
    }

    void CorvelSpectrumBuilder::publish()
    {
        // The master decay travels with the snapshot.
        spectrum.masterDecay = masterDecay;
        // The same snapshot goes to both buffers, each published on its own.
        published.writeBuffer() = spectrum;
        published.publish();
        displayed.writeBuffer() = spectrum;
        displayed.publish();
    }
} // namespace nv::corvel
