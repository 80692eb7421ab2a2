#include "dsp/ResonatorBank.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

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

            // The polarity of each selector case as a factor, so that coefficient updates do not branch on random bits.
            const bool fixedNegative = (k & 3) >= 2;
            array (signAArray)[k] = fixedNegative || array (randomAArray)[k] > 0.5f ? -1.0f : 1.0f;
            array (signBArray)[k] = fixedNegative || array (randomBArray)[k] > 0.5f ? -1.0f : 1.0f;
            array (signFixedArray)[k] = fixedNegative ? -1.0f : 1.0f;

            const auto phi = twoPi * phase.nextFloat();
            array (cosPhaseArray)[k] = std::cos (phi);
            array (sinPhaseArray)[k] = std::sin (phi);
        }

        for (int k = 0; k < capacity; ++k)
            updateTheta (k);

        updateSlots (0, capacity);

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
                updateTheta (k);

            updateSlots (0, capacity);
        }

        clearState();
    }

    void ResonatorBank::setFrequency (int slot, float hz)
    {
        jassert (slot >= 0 && slot < capacity);
        if (array (frequencyArray)[slot] == hz)
            return;

        markRetuned (slot);
        array (frequencyArray)[slot] = hz;
        updateTheta (slot);
        updateSlots (slot, 1, true);
    }

    void ResonatorBank::setGain (int slot, float linearGain)
    {
        jassert (slot >= 0 && slot < capacity);
        if (array (gainArray)[slot] == linearGain)
            return;

        array (gainArray)[slot] = linearGain;
        updateSlots (slot, 1);
    }

    void ResonatorBank::setDecayRate (int slot, float ratePerSecond)
    {
        jassert (slot >= 0 && slot < capacity);
        if (array (decayRateArray)[slot] == ratePerSecond)
            return;

        array (decayRateArray)[slot] = ratePerSecond;
        updateSlots (slot, 1, true);
    }

    void ResonatorBank::setSlots (const float* hz, const float* linearGains, const float* decaySeconds, int slots) noexcept
    {
        jassert (slots <= capacity);
        auto* frequency = array (frequencyArray);
        auto* gain = array (gainArray);
        auto* decayRate = array (decayRateArray);
        slots = std::clamp (slots, 0, capacity);

        // Stretches of branch-free passes the compiler vectorises; only new frequencies take a slot at a time.
        constexpr int stretch = 256;
        std::array<float, stretch> rates;
        std::array<std::int32_t, stretch> changed, newFrequency;
        int first = slots, last = -1;

        for (int base = 0; base < slots; base += stretch)
        {
            const auto n = std::min (slots - base, stretch);
            auto* frequencies = frequency + base;
            const auto* f = hz + base;
            const auto* g = linearGains + base;
            const auto* t = decaySeconds + base;

            for (int j = 0; j < n; ++j)
                rates[(size_t) j] = ln1000 / t[j];

            std::int32_t anyFrequency = 0, anyChange = 0;

            for (int j = 0; j < n; ++j)
            {
                const std::int32_t moved = frequencies[j] != f[j];
                newFrequency[(size_t) j] = moved;
                changed[(size_t) j] = moved | (gain[base + j] != g[j]) | (decayRate[base + j] != rates[(size_t) j]);
                anyFrequency |= moved;
                anyChange |= changed[(size_t) j];
            }

            std::copy (g, g + n, gain + base);
            std::copy (rates.begin(), rates.begin() + n, decayRate + base);

            if (anyFrequency != 0)
                for (int j = 0; j < n; ++j)
                    if (newFrequency[(size_t) j] != 0)
                    {
                        markRetuned (base + j);
                        frequencies[j] = f[j];
                        updateTheta (base + j);
                    }

            if (anyChange == 0)
                continue;

            for (int j = 0; j < n; ++j)
                if (changed[(size_t) j] != 0)
                {
                    first = std::min (first, base + j);
                    break;
                }

            for (int j = n; --j >= 0;)
                if (changed[(size_t) j] != 0)
                {
                    last = base + j;
                    break;
                }
        }

        if (last < first)
            return;

        // Unchanged slots in between come out exactly as they were: one formula, vectorised, for every slot. Ringing
        // slots keep their amplitude and phase; left as it was, the state read through new coefficients scales by up
        // to sin theta / sin theta', and a spectrum moved every block pumps it without bound.
        updateSlots (first, last - first + 1, true);
    }

    void ResonatorBank::setPolaritySelector (float selector)
    {
        polaritySelector = selector;
        updateSlots (0, capacity);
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
        atRest = true;
        samplesSinceRestCheck = 0;
    }

    // The two-pole state read as the amplitude and phase of the free oscillation y[n] = A r^n cos (n theta + phi):
    // y1 = A' cos psi and y2 = A' cos (psi - theta) / r, so the quadrature part is (r y2 - y1 cos theta) / sin theta.
    // Saved before the frequency moves, it lets the coefficient pass rewrite y2 so that the slot rings on as it was.
    void ResonatorBank::markRetuned (int slot) noexcept
    {
        const auto sinTheta = array (sinThetaArray)[slot];
        array (retuneQuadratureArray)[slot] = std::abs (sinTheta) > 1.0e-6f
                                                  ? (array (radiusArray)[slot] * array (y2Array)[slot] - array (y1Array)[slot] * array (cosThetaArray)[slot]) / sinTheta
                                                  : 0.0f;
        array (retunedArray)[slot] = 1.0f;
    }

    void ResonatorBank::updateTheta (int slot) noexcept
    {
        const auto theta = radiansPerHz * array (frequencyArray)[slot];
        const auto sinTheta = std::sin (theta);
        array (cosThetaArray)[slot] = std::cos (theta);
        array (sinThetaArray)[slot] = sinTheta;
        // Near 0 and half the sample rate the amplitude is ill-defined: a large weight keeps such a slot ringing.
        array (ringWeightArray)[slot] = 1.0f / std::max (sinTheta * sinTheta, 1.0e-12f);
    }

    void ResonatorBank::updateSlots (int first, int slots, bool keepRinging) noexcept
    {
        const auto signs = polaritySelector > 0.0f ? signAArray : polaritySelector == 0.0f ? signBArray
                                                                                           : signFixedArray;

        ResonatorCoefficients c { array (decayRateArray), array (cosThetaArray), array (sinThetaArray),
                                  array (cosPhaseArray), array (sinPhaseArray), array (gainArray), array (signs),
                                  array (radiusArray), array (a1Array), array (a2Array), array (inputPhaseArray),
                                  array (delayedInputPhaseArray), array (b0Array), array (b1Array) };

        if (keepRinging)
        {
            c.y1 = array (y1Array);
            c.y2 = array (y2Array);
            c.quadrature = array (retuneQuadratureArray);
            c.retuned = array (retunedArray);
        }

        // Without a sample rate every slot is inert (r = 0) rather than NaN; setSampleRate recomputes them.
        ResonatorKernel::computeCoefficients (c, first, slots, sampleRate);
    }

    ResonatorSlots ResonatorBank::getSlots() noexcept
    {
        return { array (a1Array), array (a2Array), array (b0Array), array (b1Array), array (y1Array), array (y2Array) };
    }

    ResonatorSlots ResonatorBank::readSlots() const noexcept
    {
        const auto at = [this] (Array a) { return arrays + (std::size_t) a * stride; };
        return { at (a1Array), at (a2Array), at (b0Array), at (b1Array), at (y1Array), at (y2Array) };
    }

    void ResonatorBank::measureRinging (float* amplitudes) const noexcept
    {
        measureRinging (amplitudes, count);
    }

    int ResonatorBank::measureRinging (float* amplitudes, int maxSlots) const noexcept
    {
        // The gains are in the input coefficients, so the state's amplitude C_k reaches the output as g · C_k.
        const auto slots = std::clamp (maxSlots, 0, count);
        ResonatorKernel::ringingAmplitudes (readSlots(), array (ringWeightArray), slots, normalisation (count), amplitudes);
        return slots;
    }

    ResonatorBank::SlotView ResonatorBank::getSlot (int slot) const noexcept
    {
        jassert (slot >= 0 && slot < capacity);
        const auto at = [&] (Array a) { return array (a)[slot]; };
        return { at (frequencyArray), at (decayRateArray), at (gainArray), at (radiusArray), at (a1Array), at (a2Array), at (b0Array), at (b1Array), at (randomAArray), at (randomBArray), at (cosPhaseArray), at (sinPhaseArray) };
    }

    float ResonatorBank::runKernel (int start, int slots, const float* input, float* output, int n, bool inputIsClear, float previousInput) noexcept
    {
        return ResonatorKernel::process (getSlots(), start, slots, input, output, n, inputIsClear, previousInput);
    }

    void ResonatorBank::process (const float* input, float* output, int n, bool inputIsClear) noexcept
    {
        if (inputIsClear && atRest)
        {
            std::fill_n (output, std::max (n, 0), 0.0f);
            previousCount = count;
            return;
        }

        atRest = false;
        runSlots (input, output, n, inputIsClear);
        guardOutput (output, n);

        if (inputIsClear)
            restIfQuiet (n);
        else
            samplesSinceRestCheck = 0;
    }

    void ResonatorBank::guardOutput (float* output, int n) noexcept
    {
        // Absolute values compared as bits: NaN and the infinities sort above every finite float, and the loop has no branch.
        constexpr auto ceilingBits = std::bit_cast<std::uint32_t> (outputCeiling);
        std::uint32_t loudest = 0;

        for (int i = 0; i < n; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, output + i, sizeof (bits));
            loudest = std::max (loudest, bits & 0x7fffffffu);
        }

        if (loudest > ceilingBits)
        {
            clearState();
            std::fill_n (output, n, 0.0f);
        }
    }

    void ResonatorBank::restIfQuiet (int n) noexcept
    {
        samplesSinceRestCheck += n;

        if (lastInput != 0.0f || samplesSinceRestCheck < restCheckInterval)
            return;

        samplesSinceRestCheck = 0;

        // Each slot rings on with amplitude C_k, so |output| <= g · sum C_k <= g · sqrt (count · sum C_k^2), which is
        // sqrt (sum C_k^2 / 2) with g = 1 / sqrt (2 · count). Below restLevel, zeros differ from the rest of the tail by less.
        if (ResonatorKernel::ringingEnergy (getSlots(), array (ringWeightArray), count) < 2.0f * restLevel * restLevel)
            clearState();
    }

    void ResonatorBank::runSlots (const float* input, float* output, int n, bool inputIsClear) noexcept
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

        const auto ramp = [&] {
            const auto step = (gNew - gOld) / (float) n;
            for (int i = 0; i < n; ++i)
                output[i] *= gOld + (float) i * step;
        };

        if (added >= 0 && added <= maxAddedWithoutFade)
        {
            lastInput = runKernel (0, previousCount, input, output, n, inputIsClear, lastInput);

            for (int i = 0; i < n; ++i)
                output[i] *= gNew;
        }
        else if (added > maxAddedWithoutFade)
        {
            // New slots start from rest: no previous-input term, faded in over the block.
            runKernel (previousCount, added, input, output, n, inputIsClear, 0.0f);

            for (int i = 0; i < n; ++i)
                output[i] *= (float) i / (float) n;

            lastInput = runKernel (0, previousCount, input, output, n, inputIsClear, lastInput);
            ramp();
        }
        else
        {
            runKernel (count, -added, input, output, n, inputIsClear, lastInput);

            for (int i = 0; i < n; ++i)
                output[i] *= 1.0f - (float) i / (float) n;

            lastInput = runKernel (0, count, input, output, n, inputIsClear, lastInput);
            ramp();
        }

        previousCount = count;
    }
} // namespace nv::corvel
