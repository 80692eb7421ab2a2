#pragma once

namespace nv::corvel
{
    /** Glides a cut-off frequency (Hz) linearly to its target within rampLength samples, at least minimumStep
        per sample; moves of at most minimumStep apply at once. Audio thread. */
    class CutoffSmoother
    {
    public:
        void setTarget (float hz) noexcept;
        /** Stands at hz with no glide, as at the start of a playback. */
        void jumpTo (float hz) noexcept
        {
            current = target = hz;
            step = 0.0f;
            done = true;
        }
        /** Moves one sample on and returns the cut-off to use. */
        float advance() noexcept;

        float getCurrent() const noexcept { return current; }
        bool isDone() const noexcept { return done; }

    private:
        int rampLength = 128;
        float minimumStep = 1.0f; // Hz per sample
        float current = 0.0f, target = 0.0f, step = 0.0f;
        bool done = true;
    };
}
