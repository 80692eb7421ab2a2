#pragma once

#include "framework/params/Param.h"
#include "framework/params/SkeldaFunction.h"
#include "framework/utils/TripleBuffer.h"

#include <array>
#include <atomic>
#include <vector>

namespace nv::corvel
{
    /** The resonators' frequencies, gains and decay times, as one consistent set. */
    struct Spectrum
    {
        static constexpr int maxSlots = 1000;

        std::array<float, maxSlots> frequencies {}; // Hz
        std::array<float, maxSlots> gains {}; // 0..1
        std::array<float, maxSlots> decayTimes {}; // seconds
        int resonatorCount = 0;
        float masterDecay = 1.0f; // seconds: the decay times' reference
    };

    /** Places the resonators from the three curves, the resonator count, the master decay and the spectral constraint.

        Rebuilds run on the thread that asks for them, one at a time: a thread that finds another rebuild running
        leaves its request to that rebuild instead of waiting, so the audio thread never blocks. Curves are sampled
        only on the message thread; parameter-driven rebuilds work from those samples. A rebuild runs on the audio
        thread when notes tune the resonators, so it calls no one: every finished rebuild is published whole to two
        triple buffers, which the audio thread (acquireSpectrum) and the display (acquireDisplaySpectrum) take when
        they are ready.
    */
    class CorvelSpectrumBuilder : private skelda::SkeldaFunction::Listener
    {
    public:
        static constexpr int maxSlots = Spectrum::maxSlots;
        static constexpr int densityBins = 5000, curveBins = 500;
        static constexpr float minimumFrequency = 20.0f, maximumFrequency = 20000.0f;
        static constexpr int maxChordNotes = 8;

        CorvelSpectrumBuilder();
        ~CorvelSpectrumBuilder() override;

        skelda::SkeldaFunction& getDensityFunction() noexcept { return densityFunction; }
        skelda::SkeldaFunction& getDecayFunction() noexcept { return decayFunction; }
        skelda::SkeldaFunction& getAmplitudeFunction() noexcept { return amplitudeFunction; }

        /** Advanced with notification type 4 after every curve edit, so hosts see the project change. */
        void setChangeCounter (skelda::Param* counter) noexcept { changeCounter = counter; }

        // Entry points for parameter changes; any thread.
        void setResonatorCount (int n);
        void setConstraintOff (bool off);
        void setRelaxation (float normalised);
        void setBaseFrequency (float hz);
        void setInharmonicity (float value);
        void setMasterDecay (float seconds);
        void setUpperFrequencyLimit (float hz);

        /** The notes sounding together, as frequency ratios to the base frequency: each adds its own series, with the
            same inharmonicity and relaxation, to what the constraint allows. No ratio, or the one ratio 1, is the
            single series. Any thread, without waiting: the chord is only stored, and the next rebuild takes it along,
            so that a chord arriving with a new base frequency costs one rebuild; rebuildIfPending runs it when
            nothing else will. A chord equal to the stored one asks for nothing. */
        void setChord (const float* ratios, int count) noexcept;
        void rebuildIfPending() { request (0); }
        int getChordSize() const noexcept { return requestedChordSize.load(); }

        int getResonatorCount() const noexcept { return requestedCount.load(); }
        bool isConstraintOff() const noexcept { return requestedConstraintOff.load(); }
        float getRelaxation() const noexcept { return requestedRelaxation.load(); }
        float getBaseFrequency() const noexcept { return requestedBaseFrequency.load(); }
        float getInharmonicity() const noexcept { return requestedInharmonicity.load(); }
        float getMasterDecay() const noexcept { return requestedMasterDecay.load(); }
        float getUpperFrequencyLimit() const noexcept { return requestedUpperLimit.load(); }

        /** Audio thread: takes the latest published spectrum, if one arrived since the last call. */
        bool acquireSpectrum() noexcept { return published.acquire(); }
        const Spectrum& getAcquiredSpectrum() const noexcept { return published.readBuffer(); }

        /** Message thread, for the display: takes the latest published spectrum, if one arrived since the last call. The
            audio thread has its own copy, so both show the same results without either waiting for the other. */
        bool acquireDisplaySpectrum() noexcept { return displayed.acquire(); }
        const Spectrum& getDisplaySpectrum() const noexcept { return displayed.readBuffer(); }

        /** Message thread: a copy of the current result (waits for a running rebuild). */
        Spectrum getSpectrum();
        int getPartialCount();
        /** Message thread: the constraint's partials in Hz, note by note in the chord's order, each note's series
            rising. Kept per note rather than merged, as the rebuild makes them, so that a chord costs no sort. */
        std::vector<float> getPartials();
        /** The fixed uniform that places a slot within the density curve, for inspection. */
        float getPlacementUniform (int slot) const noexcept { return uniforms[(size_t) juce::jlimit (0, maxSlots - 1, slot)]; }

        /** Bin of a frequency among n logarithmic bins over 20..20000 Hz, and the lower edge of a bin. */
        static int binOf (float hz, int numBins) noexcept;
        static float binLowerEdge (int bin, int numBins) noexcept;
        /** binOf for the density bins and the curve bins, by table: the same results without a logarithm. */
        static int densityBinOf (float hz) noexcept;
        static int curveBinOf (float hz) noexcept;

    private:
        enum Work
        {
            constraintWork = 1,
            frequenciesWork = 2,
            masterDecayWork = 4,
            countWork = 8
        };

        void functionChanged (skelda::SkeldaFunction* f) override;

        void request (int work);
        void runPendingWork();
        void lockForMessageThread();
        void unlockAndRunPending();

        void sampleDensityCurve();
        void rebuildConstraint();
        void rebuildFrequencies();
        void computeSlots (int first, int count);
        void rebuildDecays();
        void rebuildGains();
        void setCount (int n);
        float decayTimeOf (size_t slot) const noexcept;
        float gainOf (size_t slot) const noexcept;
        void publish();

        skelda::SkeldaFunction densityFunction, decayFunction, amplitudeFunction;
        skelda::Param* changeCounter = nullptr;

        // Requested inputs, written by any thread.
        std::atomic<int> requestedCount { 0 };
        std::atomic<bool> requestedConstraintOff { true };
        std::atomic<float> requestedRelaxation { 0.0f }, requestedBaseFrequency { 50.0f }, requestedInharmonicity { 0.0f },
            requestedMasterDecay { 1.0f }, requestedUpperLimit { maximumFrequency };
        std::array<std::atomic<float>, maxChordNotes> requestedChord {};
        std::atomic<int> requestedChordSize { 1 };

        std::atomic<bool> busy { false };
        std::atomic<int> pendingWork { 0 };

        // Rebuild state: touched only by the thread holding `busy`.
        std::array<float, densityBins> densityCurveSamples {}, densitySamples {}, cumulativeDensity {}, constraintMask {};
        std::array<float, curveBins> decaySamples {}, amplitudeSamples {};
        std::array<float, maxSlots> uniforms {};
        std::array<int, maxSlots> slotsByUniform {}; // slots in rising order of their uniforms: placed in one pass
        std::array<float, maxSlots * maxChordNotes> partials {};
        std::array<int, densityBins + 1> coverageSteps {}; // how many partial bands start (+) or end (-) at each bin
        std::array<int, maxSlots> slotCurveBins {}; // bin of each slot's frequency among curveBins, kept with the frequency
        int partialCount = 0;
        std::array<float, maxChordNotes> chordRatios { 1.0f };
        int chordSize = 1;
        Spectrum spectrum;
        bool constraintOff = true;
        float relaxation = 0.0f, baseFrequency = 50.0f, inharmonicity = 0.0f, masterDecay = 1.0f, upperFrequencyLimit = maximumFrequency;

        skelda::TripleBuffer<Spectrum> published, displayed;

        static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
        JUCE_DECLARE_NON_COPYABLE (CorvelSpectrumBuilder)
    };
} // namespace nv::corvel
