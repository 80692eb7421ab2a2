#include "dsp/ResonatorBank.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nv::corvel
{
    namespace
    {
        int nextPowerOfTwo (int n)
        {
            int p = 1;
            while (p < n)
                p <<= 1;
            return p;
        }

        // 1 / sqrt (2 · count); an empty bank is silent.
        float normalisation (int activeSlots) noexcept
        {
            return activeSlots > 0 ? 1.0f / std::sqrt (2.0f * (float) activeSlots) : 0.0f;
        }
    } // namespace

    ResonatorBank::ResonatorBank (int maximumResonators)
    {
        const auto m = std::max (maximumResonators, 1);
        capacity = nextPowerOfTwo (m);
        previousCount = 1;
        count = capacity;

        constexpr size_t alignFloats = 16;
        stride = ((size_t) capacity + (size_t) ResonatorKernel::padding + alignFloats - 1) / alignFloats * alignFloats;
        storage.assign (stride * numArrays + alignFloats, 0.0f);

        const auto address = reinterpret_cast<std::uintptr_t> (storage.data());
        arrays = storage.data() + ((64 - address % 64) % 64) / sizeof (float);

        std::fill_n (array (frequencyArray), capacity, 200.0f);
        std::fill_n (array (decayRateArray), capacity, 2.0f);

        juce::Random randomA (875238), randomB (34567890), phase (187892539723);

        for (int k = 0; k < capacity; ++k)
        {
            array (randomAArray)[k] = randomA.nextFloat();
            array (randomBArray)[k] = randomB.nextFloat();

            const auto phi = twoPi * phase.nextFloat();
            array (cosPhaseArray)[k] = std::cos (phi);
            array (sinPhaseArray)[k] = std::sin (phi);
        }

        for (int k = 0; k < capacity; ++k)
        {
            updateTheta (k);
            updateRadius (k);
            updateCoefficients (k);
        }

        for (int k = 0; k < m; ++k)
        {
            setFrequency (k, 20.0f + 19980.0f * std::pow ((float) k / (float) m, 1.5f));
            setDecayRate (k, ln1000 / 3.0f);
            setGain (k, 1.0f);
        }
    }

    void ResonatorBank::setSampleRate (float newSampleRate)
    {
        if (newSampleRate != sampleRate)
        {
            sampleRate = newSampleRate;
            radiansPerHz = sampleRate > 0.0f ? twoPi / sampleRate : 0.0f;

            for (int k = 0; k < capacity; ++k)
            {
                updateTheta (k);
                updateRadius (k);
                updateCoefficients (k);
            }
        }

        clearState();
    }

    void ResonatorBank::setFrequency (int slot, float hz)
    {
        jassert (slot >= 0 && slot < capacity);
        if (array (frequencyArray)[slot] == hz)
            return;

        const auto before = ringing (slot);
        array (frequencyArray)[slot] = hz;
        updateTheta (slot);
        updateCoefficients (slot);
        keepRinging (slot, before);
    }

    void ResonatorBank::setGain (int slot, float linearGain)
    {
        jassert (slot >= 0 && slot < capacity);
        if (array (gainArray)[slot] == linearGain)
            return;

        array (gainArray)[slot] = linearGain;
        updateInputCoefficients (slot);
    }

    void ResonatorBank::setDecayRate (int slot, float ratePerSecond)
    {
        jassert (slot >= 0 && slot < capacity);
        if (array (decayRateArray)[slot] == ratePerSecond)
            return;

        const auto before = ringing (slot);
        array (decayRateArray)[slot] = ratePerSecond;
        updateRadius (slot);
        updateCoefficients (slot);
        keepRinging (slot, before);
    }

    void ResonatorBank::setPolaritySelector (float selector)
    {
        polaritySelector = selector;

        for (int k = 0; k < capacity; ++k)
            updateInputCoefficients (k);
    }

    void ResonatorBank::setCount (int newCount) noexcept
    {
        count = std::clamp (newCount, 0, capacity);
    }

    void ResonatorBank::clearState() noexcept
    {
        lastInput = 0.0f;
        std::fill_n (array (y1Array), capacity, 0.0f);
        std::fill_n (array (y2Array), capacity, 0.0f);
    }

    // The two-pole state read as the amplitude and phase of the free oscillation y[n] = A r^n cos (n theta + phi):
    // y1 = A' cos psi and y2 = A' cos (psi - theta) / r, so the quadrature part is (r y2 - y1 cos theta) / sin theta.
    ResonatorBank::Ringing ResonatorBank::ringing (int slot) const noexcept
    {
        const auto y1 = array (y1Array)[slot];
        const auto sinTheta = array (sinThetaArray)[slot];
        const auto quadrature = std::abs (sinTheta) > 1.0e-6f
                                    ? (array (radiusArray)[slot] * array (y2Array)[slot] - y1 * array (cosThetaArray)[slot]) / sinTheta
                                    : 0.0f;
        return { y1, quadrature };
    }

    // Rewrites the older state sample for the new coefficients so the resonator rings on with the same amplitude and
    // phase. Left as it was, the state read through new coefficients scales the amplitude by up to sin theta / sin theta',
    // and a frequency moved every block pumps it without bound.
    void ResonatorBank::keepRinging (int slot, Ringing before) noexcept
    {
        const auto r = array (radiusArray)[slot];
        const auto y2 = (before.inPhase * array (cosThetaArray)[slot] + before.quadrature * array (sinThetaArray)[slot]) / r;
        array (y2Array)[slot] = r > 0.0f && std::isfinite (y2) ? y2 : 0.0f;
    }

    void ResonatorBank::updateTheta (int slot) noexcept
    {
        const auto theta = radiansPerHz * array (frequencyArray)[slot];
        array (cosThetaArray)[slot] = std::cos (theta);
        array (sinThetaArray)[slot] = std::sin (theta);
    }

    void ResonatorBank::updateRadius (int slot) noexcept
    {
        // Without a sample rate every slot is inert (r = 0) rather than NaN; setSampleRate recomputes it.
        const auto r = sampleRate > 0.0f ? std::exp (-array (decayRateArray)[slot] / sampleRate) : 0.0f;
        array (radiusArray)[slot] = r <= 1.0f ? r : 1.0f; // also maps NaN to 1
    }

    void ResonatorBank::updateCoefficients (int slot) noexcept
    {
        const auto r = array (radiusArray)[slot];
        const auto cosTheta = array (cosThetaArray)[slot];
        const auto sinTheta = array (sinThetaArray)[slot];

        array (a1Array)[slot] = 2.0f * r * cosTheta;
        array (a2Array)[slot] = -(r * r);
        array (inputPhaseArray)[slot] = array (sinPhaseArray)[slot];
        array (delayedInputPhaseArray)[slot] = r * (array (cosPhaseArray)[slot] * sinTheta - array (sinPhaseArray)[slot] * cosTheta);
        updateInputCoefficients (slot);
    }

    void ResonatorBank::updateInputCoefficients (int slot) noexcept
    {
        auto amplitude = std::sqrt ((array (a2Array)[slot] + 1.0f) * 0.5f) * array (gainArray)[slot];

        bool negate = false;
        if ((slot & 3) >= 2)
            negate = true;
        else if (polaritySelector > 0.0f)
            negate = array (randomAArray)[slot] > 0.5f;
        else if (polaritySelector == 0.0f)
            negate = array (randomBArray)[slot] > 0.5f;

        if (negate)
            amplitude = -amplitude;

        array (b0Array)[slot] = array (inputPhaseArray)[slot] * amplitude;
        array (b1Array)[slot] = amplitude * array (delayedInputPhaseArray)[slot];
    }

    ResonatorSlots ResonatorBank::getSlots() noexcept
    {
        return { array (a1Array), array (a2Array), array (b0Array), array (b1Array), array (y1Array), array (y2Array) };
    }

    ResonatorBank::SlotView ResonatorBank::getSlot (int slot) const noexcept
    {
        jassert (slot >= 0 && slot < capacity);
        const auto at = [&] (Array a)
        { return array (a)[slot]; };
        return { at (frequencyArray), at (decayRateArray), at (gainArray), at (radiusArray), at (a1Array), at (a2Array), at (b0Array), at (b1Array), at (randomAArray), at (randomBArray), at (cosPhaseArray), at (sinPhaseArray) };
    }

    float ResonatorBank::runKernel (int start, int slots, const float* input, float* output, int n, bool inputIsClear) noexcept
    {
        return ResonatorKernel::process (getSlots(), start, slots, input, output, n, inputIsClear, lastInput);
    }

    void ResonatorBank::process (const float* input, float* output, int n, bool inputIsClear) noexcept
    {
        std::fill_n (output, std::max (n, 0), 0.0f);

        const auto gOld = normalisation (previousCount);
        const auto gNew = normalisation (count);
        const auto added = count - previousCount;

        if (added > 0)
        {
            std::fill (array (y1Array) + previousCount, array (y1Array) + count, 0.0f);
            std::fill (array (y2Array) + previousCount, array (y2Array) + count, 0.0f);
        }

        const auto ramp = [&]
        {
            const auto step = (gNew - gOld) / (float) n;
            for (int i = 0; i < n; ++i)
                output[i] *= gOld + (float) i * step;
        };

        if (added >= 0 && added <= 3)
        {
            lastInput = runKernel (0, previousCount, input, output, n, inputIsClear);

            for (int i = 0; i < n; ++i)
                output[i] *= gNew;
        }
        else if (added >= 4)
        {
            // New slots start from rest: no previous-input term, faded in over the block.
            const auto kept = lastInput;
            lastInput = 0.0f;
            lastInput = runKernel (previousCount, added, input, output, n, inputIsClear);

            for (int i = 0; i < n; ++i)
                output[i] *= (float) i / (float) n;

            lastInput = kept;
            lastInput = runKernel (0, previousCount, input, output, n, inputIsClear);
            ramp();
        }
        else
        {
            const auto kept = lastInput;
            lastInput = runKernel (count, -added, input, output, n, inputIsClear);

            for (int i = 0; i < n; ++i)
                output[i] *= 1.0f - (float) i / (float) n;

            lastInput = kept;
            lastInput = runKernel (0, count, input, output, n, inputIsClear);
            ramp();
        }

        previousCount = count;
    }
} // namespace nv::corvel
