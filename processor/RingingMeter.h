#pragma once

#include "dsp/ResonatorBank.h"
#include "framework/utils/TripleBuffer.h"

#include <array>
#include <atomic>

namespace nv::corvel
{
    /** How strongly each resonator slot rang at one moment: linear amplitudes in the output, full scale 1. */
    struct RingingSnapshot
    {
        static constexpr int maxSlots = 1000;

        std::array<float, maxSlots> amplitudes {};
        int count = 0; // slots [0, count) are valid
    };

    /** Publishes each slot's ringing amplitude from the audio thread to one reader on the message thread, lock-free,
        at most every `interval` samples and only while someone is looking. */
    class RingingMeter
    {
    public:
        /** Samples between measurements, at least. */
        static constexpr int interval = 256;

        /** Message thread; measuring runs only while viewers > 0. */
        void addViewer() noexcept;
        void removeViewer() noexcept;
        bool isWanted() const noexcept;

        /** Audio thread, after the banks ran a block of n samples; right is null for a mono layout. */
        void afterBlock (const ResonatorBank& left, const ResonatorBank* right, int n) noexcept;

        /** Message thread, one reader: true when a newer snapshot arrived; latest() then holds it. */
        bool acquire() noexcept;
        const RingingSnapshot& latest() const noexcept;

    private:
        void measure (const ResonatorBank& left, const ResonatorBank* right) noexcept;

        std::atomic<int> viewers { 0 };
        static_assert (std::atomic<int>::is_always_lock_free);

        // Audio thread only.
        int samplesSinceMeasurement = 0;
        bool publishedSilence = true;
        int publishedCount = 0;
        std::array<float, RingingSnapshot::maxSlots> rightAmplitudes {};

        skelda::TripleBuffer<RingingSnapshot> snapshots;
    };
} // namespace nv::corvel
