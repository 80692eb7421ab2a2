/*
 * Measures how closely one impulse response rings like another, and renders the processor's wet
 * response to compare. Both responses are zero-padded to one power-of-two size and transformed
 * once; the same spectra feed both measures. Third-octave energy shares are compared in dB, while
 * each octave band is filtered by zeroing bins and transforming back to give an energy envelope
 * whose T30 reverberationTime estimates. Medians of the per-band differences summarise each
 * measure.
 */
#include "processor/FitFigures.h"

#include "processor/CorvelProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace nv::corvel
{
    namespace
    {
        /** Each channel's spectrum, zero-padded to a power of two: interleaved real and imaginary parts. */
        struct Spectra
        {
            // size is always 1 << order; each channel vector holds 2 * size floats, the in-place
            // buffer JUCE's real-only transforms need.
            int order = 0, size = 0;
            std::vector<std::vector<float>> channels;
        };

        // Copies at most `length` samples, fewer if the buffer is shorter, and leaves the rest
        // zero; the caller must pick an order whose size is at least `length`.
        Spectra spectraOf (const juce::AudioBuffer<float>& audio, int length, int order)
        {
            Spectra s;
            s.order = order;
            s.size = 1 << order;
            juce::dsp::FFT fft (order);

            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            {
                std::vector<float> data ((size_t) s.size * 2, 0.0f);
                std::copy_n (audio.getReadPointer (ch), juce::jmin (length, audio.getNumSamples()), data.begin());
                fft.performRealOnlyForwardTransform (data.data());
                s.channels.push_back (std::move (data));
            }

            return s;
        }

        // Power of bin k, re² + im², summed over every channel, so a stereo response counts the
        // energy of both sides.
        double binPower (const Spectra& s, int k)
        {
            double sum = 0.0;

            for (const auto& c : s.channels)
                sum += (double) c[(size_t) (2 * k)] * c[(size_t) (2 * k)] + (double) c[(size_t) (2 * k + 1)] * c[(size_t) (2 * k + 1)];

            return sum;
        }

        // Thirty-one bands with centres 1000 · 2^(k/3), about 19.7 Hz to 20.2 kHz, each spanning
        // ±1/6 octave converted to bins as f · size / sampleRate. With size 65536 at 48 kHz the 1
        // kHz band sums bins 1217 to 1532. Bin 0 (DC) is never counted, and a band too narrow to
        // hold a bin sums to 0. `centres` is rebuilt on every call, so calling it twice leaves the
        // same values.
        std::vector<double> thirdOctaveShares (const Spectra& s, double sampleRate, std::vector<double>& centres)
        {
            centres.clear();
            std::vector<double> energy;

            for (int k = -17; k <= 13; ++k)
            {
                const auto centre = 1000.0 * std::pow (2.0, k / 3.0);
                const auto low = (int) std::ceil (centre * std::pow (2.0, -1.0 / 6.0) * s.size / sampleRate);
                const auto high = juce::jmin (s.size / 2, (int) std::floor (centre * std::pow (2.0, 1.0 / 6.0) * s.size / sampleRate));
                double sum = 0.0;

                for (int bin = juce::jmax (1, low); bin <= high; ++bin)
                    sum += binPower (s, bin);

                centres.push_back (centre);
                energy.push_back (sum);
            }

            double total = 0.0;

            for (auto e : energy)
                total += e;

            for (auto& e : energy)
                e = total > 0.0 ? e / total : 0.0;

            return energy;
        }

        /** The energy envelope (all channels) of one octave band, filtered by zeroing the spectrum outside it. */
        std::vector<double> octaveEnvelope (const Spectra& s, double centre, double sampleRate, int length)
        {
            // Edges centre / √2 and centre · √2 as fractional bin positions, compared against the
            // integer bins below, so only bins wholly inside survive.
            const auto low = centre / std::sqrt (2.0) * s.size / sampleRate, high = centre * std::sqrt (2.0) * s.size / sampleRate;
            juce::dsp::FFT fft (s.order);
            std::vector<double> energy ((size_t) length, 0.0);
            std::vector<float> data;

            for (const auto& c : s.channels)
            {
                // A fresh copy per channel, since the bins are zeroed in place and the spectrum is
                // reused for every band.
                data = c;

                for (int k = 0; k <= s.size / 2; ++k)
                    if (k < low || k > high)
                        data[(size_t) (2 * k)] = data[(size_t) (2 * k + 1)] = 0.0f;

                // JUCE's real-only inverse reads the upper half as the mirror of the lower one.
                for (int k = s.size / 2 + 1; k < s.size; ++k)
                {
                    // Bin size - k takes the complex conjugate of bin k, so the inverse gives a
                    // real signal.
                    data[(size_t) (2 * k)] = data[(size_t) (2 * (s.size - k))];
                    data[(size_t) (2 * k + 1)] = -data[(size_t) (2 * (s.size - k) + 1)];
                }

                fft.performRealOnlyInverseTransform (data.data());

                // Only the first `length` samples are kept, dropping the zero padding; any
                // constant scale from the transform cancels in reverberationTime, which works only
                // with ratios.
                for (int n = 0; n < length; ++n)
                    energy[(size_t) n] += (double) data[(size_t) n] * data[(size_t) n];
            }

            return energy;
        }

        // Takes a copy to sort; an even count averages the middle two, so {1, 3, 4, 8} gives 3.5,
        // and an empty list gives 0.
        double median (std::vector<double> values)
        {
            if (values.empty())
                return 0.0;

            std::sort (values.begin(), values.end());
            const auto n = values.size();
            return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
        }
    } // namespace

    double FitFigures::reverberationTime (const std::vector<double>& energy, double sampleRate)
    {
        const auto n = (int) energy.size();

        // Too few samples to estimate a noise floor and fit a slope.
        if (n < 16)
            return 0.0;

        // Noise: the mean energy of the last tenth. The integration stops where a 10 ms average last stood 10 dB above it.
        const auto tail = juce::jmax (1, n / 10);
        double noise = 0.0;

        for (int i = n - tail; i < n; ++i)
            noise += energy[(size_t) i];

        noise /= tail;
        const auto window = juce::jmax (1, (int) (0.01 * sampleRate));
        int end = n;
        double running = 0.0;

        // Runs backwards with a sum over the last `window` samples (480 at 48 kHz), judging only
        // full windows. The first window from the end whose mean exceeds 10 × noise sets `end`
        // just after it; if none does, the whole envelope is integrated.
        for (int i = n - 1; i >= 0; --i)
        {
            running += energy[(size_t) i];

            if (i + window < n)
                running -= energy[(size_t) (i + window)];

            if (i + window <= n && running / window > 10.0 * noise)
            {
                end = juce::jmin (n, i + window);
                break;
            }
        }

        // Schroeder's backward integral: curve[i] sums the noise-subtracted energy from i to end -
        // 1, each sample clamped at 0. The curve therefore never rises with i, and curve[0] equals
        // the final sum.
        std::vector<double> curve ((size_t) end);
        double sum = 0.0;

        for (int i = end - 1; i >= 0; --i)
            curve[(size_t) i] = sum += juce::jmax (0.0, energy[(size_t) i] - noise);

        // Nothing stands above the noise, so there is no decay to measure.
        if (sum <= 0.0)
            return 0.0;

        // From -5 dB to -35 dB, or to -25 dB when the band does not reach so far.
        for (auto lowest : { -35.0, -25.0 })
        {
            // Running sums for a least-squares line of dB against time: Σt, Σdb, Σt² and Σt·db.
            double st = 0.0, sd = 0.0, stt = 0.0, std_ = 0.0;
            int count = 0;
            bool reached = false;

            for (int i = 0; i < end; ++i)
            {
                // Level relative to the total, so the curve starts at 0 dB; the tiny offset keeps
                // the log of a zero tail finite.
                const auto db = 10.0 * std::log10 (curve[(size_t) i] / sum + 1.0e-300);

                // Because the curve never rises, the first point below the lower limit ends the
                // fitted range.
                if (db < lowest)
                {
                    reached = true;
                    break;
                }

                if (db <= -5.0)
                {
                    const auto t = i / sampleRate;
                    st += t;
                    sd += db;
                    stt += t * t;
                    std_ += t * db;
                    ++count;
                }
            }

            // The fit counts only if the curve really fell past the limit and at least 8 points
            // lie in range; otherwise the shallower −25 dB range is tried.
            if (reached && count >= 8)
            {
                // The slope is in dB per second, extrapolated to 60 dB: −120 dB/s gives 0.5 s. A
                // non-negative slope yields 0.
                const auto slope = (count * std_ - st * sd) / (count * stt - st * st);
                return slope < 0.0 ? -60.0 / slope : 0.0;
            }
        }

        return 0.0;
    }

    FitFigures FitFigures::compare (const juce::AudioBuffer<float>& original, const juce::AudioBuffer<float>& fitted, double sampleRate)
    {
        FitFigures figures;
        // The longer of the two responses, capped; the order is then the smallest with 2^order ≥
        // length, for example 17 (131072) for 100000 samples.
        const auto length = juce::jmin (maximumSamples, juce::jmax (original.getNumSamples(), fitted.getNumSamples()));
        int order = 1;

        while ((1 << order) < length)
            ++order;

        const auto a = spectraOf (original, length, order);
        const auto b = spectraOf (fitted, length, order);
        std::vector<double> centres;
        const auto shareA = thirdOctaveShares (a, sampleRate, centres);
        const auto shareB = thirdOctaveShares (b, sampleRate, centres);
        std::vector<double> differences;

        // Only bands holding at least 1 % (−20 dB) of the original's energy, with their upper edge
        // below Nyquist. The fitted share gets an offset so that a share of 0 gives a large finite
        // negative dB rather than −∞.
        for (size_t i = 0; i < centres.size(); ++i)
            if (shareA[i] >= 0.01 && centres[i] * std::pow (2.0, 1.0 / 6.0) < 0.5 * sampleRate)
            {
                const auto dbA = 10.0 * std::log10 (shareA[i]), dbB = 10.0 * std::log10 (shareB[i] + 1.0e-30);
                figures.bands.push_back ({ centres[i], dbA, dbB });
                differences.push_back (std::abs (dbB - dbA));
            }

        figures.medianBandDifferenceDb = median (differences);
        std::vector<double> ratios;

        // Octave centres 62.5, 125 … 16000 Hz, stopping early once the upper edge reaches Nyquist:
        // at 44.1 kHz the last is 8000 Hz.
        for (double centre = 62.5; centre <= 16000.0 && centre * std::sqrt (2.0) < 0.5 * sampleRate; centre *= 2.0)
        {
            Decay d;
            d.centre = centre;
            // Each envelope covers only its own response's samples, so the padding up to the
            // longer one is not mistaken for a silent tail.
            d.original = reverberationTime (octaveEnvelope (a, centre, sampleRate, juce::jmin (length, original.getNumSamples())), sampleRate);
            d.fitted = reverberationTime (octaveEnvelope (b, centre, sampleRate, juce::jmin (length, fitted.getNumSamples())), sampleRate);

            // The ratio counts only where both decays were measured; the band is still listed,
            // with its zero.
            if (d.original > 0.0 && d.fitted > 0.0)
                ratios.push_back (std::abs (d.fitted / d.original - 1.0));

            figures.decays.push_back (d);
        }

        figures.medianDecayDifference = median (ratios);
        return figures;
    }

    // Turns the dry signal's bypass parameter fully on so that only the processed sound is heard,
    // and prepares the processor for stereo in blocks of 512. A unit impulse in both channels at
    // sample 0 is then processed block by block, and each output is copied into place.
    juce::AudioBuffer<float> FitFigures::renderImpulseResponse (CorvelProcessor& processor, double sampleRate, int length)
    {
        constexpr int block = 512;
        processor.getParams().bypassDrySignal->setValue (skelda::Param::fromHost, nullptr, 1.0);
        processor.setPlayConfigDetails (2, 2, sampleRate, block);
        processor.prepareToPlay (sampleRate, block);

        juce::AudioBuffer<float> response (2, length), buffer (2, block);
        juce::MidiBuffer midi;

        for (int position = 0; position < length; position += block)
        {
            const auto n = juce::jmin (block, length - position);
            // The last block may be shorter. Clearing each block matters because processBlock
            // works in place, so the previous output would otherwise be fed back in as input.
            buffer.setSize (2, n, false, false, true);
            buffer.clear();

            if (position == 0)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, 0, 1.0f);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                response.copyFrom (ch, position, buffer, ch, 0, n);
        }

        return response;
    }
} // namespace nv::corvel
