#pragma once

#include "framework/dsp/SkeldaFilter.h"

#include <memory>
#include <vector>

namespace skelda
{
    /** Runs one of its filters, cross-fades when another is selected, and fades between filtering and bypass.

        Switching off fades out through processBlock over fadeLength samples, after which blocks pass untouched.
        Switching on from there clears the filters and fades in over fadeLength samples, through processBlock or
        processSample alike.
        All calls come from the audio thread, apart from addFilter and prepare.
    */
    class SwitchableFilter : public SkeldaFilter
    {
    public:
        SwitchableFilter();

        void addFilter (std::unique_ptr<SkeldaFilter> filter);
        SkeldaFilter* getFilter (int index) const noexcept;
        SkeldaFilter* getCurrentFilter() const noexcept { return currentFilter; }

        void prepare (int blockSize, float sampleRate) override;
        void reset() override;
        void processBlock (float* p, int n) noexcept override;
        float processSample (float x) noexcept override;

        void setOn (bool shouldBeOn) noexcept;
        bool isOn() const noexcept { return targetOn; }
        bool isIdle() const noexcept { return idle; }
        bool isFading() const noexcept { return fading; }
        bool isSwitching() const noexcept { return switching; }
        /** Share of the filtered signal in the on/off fade, 0..1. */
        float getMix() const noexcept { return mix; }

        void selectFilter (int index) noexcept;

    private:
        static constexpr int switchLength = 256;

        void processSlice (float* p, int n) noexcept;
        void advanceMix (float target, float step) noexcept;
        void advanceFade (int samples) noexcept;

        int bufferCapacity = 512;
        std::vector<float> crossfadeBuffer, dryBuffer;
        std::vector<std::unique_ptr<SkeldaFilter>> filters;
        SkeldaFilter* currentFilter = nullptr;
        int fadeLength = 256;
        float mix = 1.0f;
        bool targetOn = true, fading = true;
        int fadeCounter = 0;
        int currentIndex = 0, previousIndex = 0;
        bool switching = false;
        int switchCounter = 0;
        bool idle = false; // fully bypassed: blocks pass untouched
        float switchStep = 1.0f / (float) switchLength;
    };
}
