/*
 * Counts viewers on the message thread and, on the audio thread, measures how strongly each
 * resonator slot rings, publishing the result through a triple buffer to a single reader.
 * afterBlock gates on viewers, gathers samples until an interval has passed and skips a repeated
 * silence. measure fills the write buffer and publishes it. acquire followed by latest reads the
 * newest snapshot on the message thread.
 */
#include "processor/RingingMeter.h"

#include <algorithm>

namespace nv::corvel
{
    void RingingMeter::addViewer() noexcept { viewers.fetch_add (1, std::memory_order_relaxed); }

    void RingingMeter::removeViewer() noexcept
    {
        // Never below zero, so an unbalanced removal cannot switch measuring off for a later viewer.
        auto current = viewers.load (std::memory_order_relaxed);
        // On failure compare_exchange_weak reloads current, so the loop retries until it
        // decrements or sees zero.
        while (current > 0 && ! viewers.compare_exchange_weak (current, current - 1, std::memory_order_relaxed))
        {
        }
    }

    bool RingingMeter::isWanted() const noexcept { return viewers.load (std::memory_order_relaxed) > 0; }

    void RingingMeter::afterBlock (const ResonatorBank& left, const ResonatorBank* right, int n) noexcept
    {
        if (! isWanted())
            return;

        // A negative block length counts as zero samples.
        samplesSinceMeasurement += std::max (n, 0);

        if (samplesSinceMeasurement < interval)
            return;

        samplesSinceMeasurement = 0;

        const bool atRest = left.isAtRest() && (right == nullptr || right->isAtRest());
        // Clamped so a bank with more slots than a snapshot holds cannot overrun the arrays.
        const auto count = std::min (left.getCount(), RingingSnapshot::maxSlots);

        // A resting plug-in whose silence the reader already has costs nothing more.
        if (atRest && publishedSilence && count == publishedCount)
            return;

        measure (left, right);
        publishedSilence = atRest;
        publishedCount = count;
    }

    void RingingMeter::measure (const ResonatorBank& left, const ResonatorBank* right) noexcept
    {
        auto& snapshot = snapshots.writeBuffer();
        const auto count = left.measureRinging (snapshot.amplitudes.data(), RingingSnapshot::maxSlots);

        if (right != nullptr)
        {
            const auto rightCount = right->measureRinging (rightAmplitudes.data(), RingingSnapshot::maxSlots);
            // Zeroes the right slots from its own count up to the larger count, so the combination
            // below reads zeros where the right bank has fewer slots than the left.
            std::fill (rightAmplitudes.begin() + rightCount, rightAmplitudes.begin() + std::max (count, rightCount), 0.0f);
            // Combines both channels into the snapshot over the left bank's count of slots.
            ResonatorKernel::quadraticMean (snapshot.amplitudes.data(), rightAmplitudes.data(), count);
        }

        snapshot.count = count;
        snapshots.publish();
    }

    bool RingingMeter::acquire() noexcept { return snapshots.acquire(); }

    const RingingSnapshot& RingingMeter::latest() const noexcept { return snapshots.readBuffer(); }
} // namespace nv::corvel
