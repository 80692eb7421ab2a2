#include "framework/dsp/SwitchableFilter.h"

#include <algorithm>
#include <cmath>

namespace skelda
{
    SwitchableFilter::SwitchableFilter()
        : crossfadeBuffer ((size_t) bufferCapacity, 0.0f), dryBuffer ((size_t) bufferCapacity, 0.0f)
    {
    }

    void SwitchableFilter::addFilter (std::unique_ptr<SkeldaFilter> filter)
    {
        if (filter != nullptr)
            filters.push_back (std::move (filter));
    }

    SkeldaFilter* SwitchableFilter::getFilter (int index) const noexcept
    {
        return index >= 0 && index < (int) filters.size() ? filters[(size_t) index].get() : nullptr;
    }

    void SwitchableFilter::prepare (int blockSize, float sampleRate)
    {
        currentFilter = getFilter (currentIndex);

        for (auto& f : filters)
            f->prepare (blockSize, sampleRate);

        if (bufferCapacity < blockSize)
        {
            bufferCapacity = 2 * blockSize;
            crossfadeBuffer.assign ((size_t) bufferCapacity, 0.0f);
            dryBuffer.assign ((size_t) bufferCapacity, 0.0f);
        }

        reset();
    }

    void SwitchableFilter::reset()
    {
        for (auto& f : filters)
            f->reset();
    }

    void SwitchableFilter::setOn (bool shouldBeOn) noexcept
    {
        targetOn = shouldBeOn;

        // Filters left idle hold the state of a signal long gone; resumed with it, they ring it out into the fade.
        if (shouldBeOn && idle)
        {
            reset();
            idle = false;
        }

        fadeCounter = 0;
        fading = true;
    }

    void SwitchableFilter::selectFilter (int index) noexcept
    {
        if (getFilter (index) == nullptr)
            return;

        previousIndex = currentIndex;
        currentIndex = index;
        currentFilter = getFilter (index);
        switching = true;
        switchCounter = 0;
    }

    void SwitchableFilter::processBlock (float* p, int n) noexcept
    {
        if (currentFilter == nullptr)
            return;

        // A block larger than the buffers is taken in slices instead of allocating here. Slices are at least
        // fadeLength long, so a fade ends inside the first one exactly as it would in a single pass.
        for (int start = 0; start < n; start += bufferCapacity)
        {
            if (idle)
                return;

            processSlice (p + start, std::min (bufferCapacity, n - start));
        }
    }

    void SwitchableFilter::processSlice (float* p, int n) noexcept
    {
        if (fading)
            std::copy (p, p + n, dryBuffer.data());

        if (switching)
        {
            auto* previous = crossfadeBuffer.data();
            std::copy (p, p + n, previous);
            filters[(size_t) previousIndex]->processBlock (previous, n);
            currentFilter->processBlock (p, n);

            const auto count = std::min (n, switchLength - switchCounter);

            for (int i = 0; i < count; ++i, ++switchCounter)
                p[i] = previous[i] + (p[i] - previous[i]) * (float) switchCounter * switchStep;

            if (switchCounter >= switchLength)
            {
                switching = false;
                switchCounter = 0;
            }
        }
        else
        {
            currentFilter->processBlock (p, n);
        }

        if (! fading)
            return;

        // The step spreads what is left of the mix over what is left of the fade, so the fade is linear and
        // lands on its target after fadeLength samples whatever the block sizes.
        const auto target = targetOn ? 1.0f : 0.0f;
        const auto remaining = fadeLength - fadeCounter;
        const auto step = (target - mix) / (float) remaining;
        const auto count = std::min (n, remaining);
        const auto* dry = dryBuffer.data();

        for (int i = 0; i < count; ++i)
        {
            p[i] = mix * p[i] + (1.0f - mix) * dry[i];
            advanceMix (target, step);
        }

        if (count == remaining)
        {
            mix = target;

            if (! targetOn)
                std::copy (dry + count, dry + n, p + count);
        }

        advanceFade (n);
    }

    float SwitchableFilter::processSample (float x) noexcept
    {
        if (currentFilter == nullptr)
            return x;

        float y;

        if (switching)
        {
            const auto a = filters[(size_t) previousIndex]->processSample (x);
            const auto b = currentFilter->processSample (x);
            y = a + (b - a) * (float) switchCounter * switchStep;

            if (++switchCounter >= switchLength)
            {
                switching = false;
                switchCounter = 0;
            }
        }
        else
        {
            y = currentFilter->processSample (x);
        }

        if (fading)
        {
            // The same linear cross-fade with the input as processBlock's, so switching on is as smooth as off.
            y = mix * y + (1.0f - mix) * x;
            const auto target = targetOn ? 1.0f : 0.0f;
            advanceMix (target, (target - mix) / (float) (fadeLength - fadeCounter));
            advanceFade (1);
        }

        return y;
    }

    void SwitchableFilter::advanceMix (float target, float step) noexcept
    {
        mix += step;

        if (std::abs (target - mix) <= 1.0e-5f)
            mix = target;
    }

    void SwitchableFilter::advanceFade (int samples) noexcept
    {
        fadeCounter += samples;

        if (fadeCounter < fadeLength)
            return;

        fadeCounter = 0;
        fading = false;

        if (! targetOn)
            idle = true;
    }
}
