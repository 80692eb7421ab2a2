#include "dsp/ModeFinder.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numeric>

namespace nv::corvel
{
    namespace
    {
        constexpr double modeFinderLn1000 = 6.907755278982137;

        bool stopRequested (const std::atomic<bool>* shouldStop) noexcept
        {
            return shouldStop != nullptr && shouldStop->load();
        }

        void report (std::atomic<float>* progress, double value) noexcept
        {
            if (progress != nullptr)
                progress->store ((float) juce::jlimit (0.0, 1.0, value));
        }

        int orderOf (int size) noexcept
        {
            int order = 0;

            while ((1 << order) < size)
                ++order;

            return order;
        }

        double toDb (double power) noexcept { return 10.0 * std::log10 (power + 1.0e-30); }

        /** A peak of the long transform before its decay is known. */
        struct Candidate
        {
            double bin = 0.0, frequency = 0.0, peakDb = 0.0, widthHz = 0.0;
            double decayTime = 0.0;
            int stftSize = 0;
            bool decays = false;
        };

        /** Sum over n < length of w(n) e^(-a n), w the falling half of a Hann window: the height a decaying unit
            cosine gives its own peak, twice over. */
        double decayingWindowSum (double a, int length) noexcept
        {
            const std::complex<double> z (std::exp (-a), 0.0);
            const auto zn = std::pow (z, length);
            const auto turned = z * std::polar (1.0, juce::MathConstants<double>::pi / length);
            const auto plain = (1.0 - zn) / (1.0 - z);
            const auto cosine = (1.0 + zn) / (1.0 - turned);
            return std::abs (0.5 * plain + 0.5 * cosine);
        }

        /** Sum over n < length of (w(n) e^(-a n))^2 for the same window: what a decaying unit cosine leaves in the
            transform, twice over. */
        double decayingWindowEnergy (double a, int length) noexcept
        {
            // w^2 = 3/8 + cos (pi n / N) / 2 + cos (2 pi n / N) / 8.
            const std::complex<double> z (std::exp (-2.0 * a), 0.0);
            const auto zn = std::pow (z, length);
            const auto sumOf = [&] (double turns) {
                const auto t = z * std::polar (1.0, juce::MathConstants<double>::pi * turns / length);
                return ((1.0 - std::pow (t, length)) / (1.0 - t)).real();
            };
            return 0.375 * ((1.0 - zn) / (1.0 - z)).real() + 0.5 * sumOf (1.0) + 0.125 * sumOf (2.0);
        }

        /** The local floor of a log spectrum: the lowest fifth of each third-octave band, the bands joined by straight
            lines. Lower than a median, which a crowd of modes' skirts would lift above the weaker ones among them. */
        std::vector<float> localFloor (const std::vector<float>& logPower, int firstBin, int lastBin)
        {
            std::vector<float> floorDb (logPower.size(), 0.0f);
            std::vector<double> centres;
            std::vector<float> medians, scratch;
            auto low = juce::jmax (1, firstBin);

            while (low <= lastBin)
            {
                // At least 64 bins, so that the lowest bands hold enough of them for a median.
                const auto high = juce::jmin (lastBin, juce::jmax (low + 63, (int) std::ceil (low * std::pow (2.0, 1.0 / 3.0))));
                scratch.assign (logPower.begin() + low, logPower.begin() + high + 1);
                const auto middle = scratch.begin() + (std::ptrdiff_t) (scratch.size() / 5);
                std::nth_element (scratch.begin(), middle, scratch.end());
                centres.push_back (0.5 * (low + high));
                medians.push_back (*middle);
                low = high + 1;
            }

            size_t band = 0;

            for (int k = firstBin; k <= lastBin; ++k)
            {
                while (band + 1 < centres.size() && centres[band + 1] < k)
                    ++band;

                if (band + 1 >= centres.size() || k <= centres[band])
                {
                    floorDb[(size_t) k] = medians[band];
                    continue;
                }

                const auto t = (k - centres[band]) / (centres[band + 1] - centres[band]);
                floorDb[(size_t) k] = (float) (medians[band] + t * (medians[band + 1] - medians[band]));
            }

            return floorDb;
        }

        /** Short-time power of every channel summed, frame by frame, of the samples after the onset. */
        struct ShortTimePower
        {
            int size = 0, hop = 0, frames = 0, bins = 0;
            std::vector<float> power; // frames x bins

            float at (int frame, int bin) const noexcept { return power[(size_t) frame * (size_t) bins + (size_t) bin]; }
        };

        bool computeShortTimePower (const juce::AudioBuffer<float>& audio, int onset, int length, int size, ShortTimePower& result,
                                    const std::atomic<bool>* shouldStop)
        {
            result.size = size;
            result.hop = size / 4;
            result.bins = size / 2 + 1;
            result.frames = juce::jmax (1, 1 + (length - size) / result.hop);
            result.power.assign ((size_t) result.frames * (size_t) result.bins, 0.0f);

            juce::dsp::FFT fft (orderOf (size));
            std::vector<float> window ((size_t) size), work ((size_t) size * 2);

            for (int n = 0; n < size; ++n)
                window[(size_t) n] = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / size));

            for (int frame = 0; frame < result.frames; ++frame)
            {
                if (stopRequested (shouldStop))
                    return false;

                auto* row = result.power.data() + (size_t) frame * (size_t) result.bins;

                for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                {
                    const auto* x = audio.getReadPointer (ch);
                    std::fill (work.begin(), work.end(), 0.0f);
                    const auto start = onset + frame * result.hop;
                    const auto available = juce::jmin (size, onset + length - start);

                    for (int n = 0; n < available; ++n)
                        work[(size_t) n] = x[start + n] * window[(size_t) n];

                    fft.performRealOnlyForwardTransform (work.data(), true);

                    for (int k = 0; k < result.bins; ++k)
                        row[k] += work[(size_t) (2 * k)] * work[(size_t) (2 * k)] + work[(size_t) (2 * k + 1)] * work[(size_t) (2 * k + 1)];
                }
            }

            return true;
        }

        /** Fits a line to the mode's envelope in dB from its loudest frame down to where it meets its floor; true
            when the envelope falls by enough to call it a decay. */
        /** The power of bins [first, last] frame by frame, in dB. */
        std::vector<double> envelopeOf (const ShortTimePower& stft, int first, int last)
        {
            std::vector<double> envelope ((size_t) stft.frames);

            for (int j = 0; j < stft.frames; ++j)
            {
                double sum = 0.0;

                for (int k = juce::jmax (0, first); k <= juce::jmin (stft.bins - 1, last); ++k)
                    sum += stft.at (j, k);

                envelope[(size_t) j] = toDb (sum);
            }

            return envelope;
        }

        bool fitDecay (const std::vector<double>& envelope, const ShortTimePower& stft, double sampleRate, double& decayTime)
        {
            const auto loudest = (int) (std::max_element (envelope.begin(), envelope.end()) - envelope.begin());
            const auto top = envelope[(size_t) loudest];

            // The floor: the median of the last fifth of the frames (the mode itself, when it outlasts the recording).
            const auto frames = (int) envelope.size();
            const auto tailStart = frames - juce::jmax (1, frames / 5);
            std::vector<double> tail (envelope.begin() + tailStart, envelope.end());
            std::nth_element (tail.begin(), tail.begin() + (std::ptrdiff_t) (tail.size() / 2), tail.end());
            const auto floorDb = tail[tail.size() / 2];

            if (top - floorDb < 10.0 && frames > 4)
                return false;

            const auto stopDb = juce::jmax (top - 45.0, floorDb + 8.0);
            int end = loudest + 1;

            while (end < frames && envelope[(size_t) end] > stopDb)
                ++end;

            const auto points = end - loudest;

            if (points < 3)
                return false;

            double st = 0.0, se = 0.0, stt = 0.0, ste = 0.0;
            const auto secondsPerFrame = stft.hop / sampleRate;

            for (int j = loudest; j < end; ++j)
            {
                const auto t = (j - loudest) * secondsPerFrame;
                const auto e = envelope[(size_t) j];
                st += t;
                se += e;
                stt += t * t;
                ste += t * e;
            }

            const auto n = (double) points;
            const auto slope = (n * ste - st * se) / (n * stt - st * st); // dB per second
            const auto drop = -slope * (points - 1) * secondsPerFrame;

            // A held tone or noise hardly falls over the whole recording: not a mode.
            if (! (slope < 0.0) || drop < 5.0)
                return false;

            decayTime = -60.0 / slope;
            return true;
        }
    } // namespace

    int ModeFinder::findOnset (const juce::AudioBuffer<float>& audio) noexcept
    {
        float peak = 0.0f;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            peak = juce::jmax (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));

        for (int n = 0; n < audio.getNumSamples(); ++n)
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                if (std::abs (audio.getSample (ch, n)) >= 0.1f * peak)
                    return n;

        return 0;
    }

    std::vector<Mode> ModeFinder::find (const juce::AudioBuffer<float>& audio, double sampleRate, const Settings& settings,
                                        const std::atomic<bool>* shouldStop, std::atomic<float>* progress)
    {
        report (progress, 0.0);
        const auto channels = audio.getNumChannels();
        const auto onset = findOnset (audio);
        const auto length = juce::jmin (maximumAnalysedSamples, audio.getNumSamples() - onset);

        if (channels < 1 || length < 64 || sampleRate <= 0.0)
            return {};

        // The falling half of a Hann window: a struck mode starts at full strength, so the window must too; a real,
        // positive envelope keeps each peak symmetric about its frequency, which the interpolation relies on.
        // Twice zero-padded, so that a peak spans enough bins to interpolate.
        const auto transformSize = 2 << orderOf (length);
        const auto bins = transformSize / 2;
        std::vector<float> power ((size_t) bins + 1, 0.0f);

        {
            juce::dsp::FFT fft (orderOf (transformSize));
            std::vector<float> work ((size_t) transformSize * 2);

            for (int ch = 0; ch < channels; ++ch)
            {
                if (stopRequested (shouldStop))
                    return {};

                std::fill (work.begin(), work.end(), 0.0f);
                const auto* x = audio.getReadPointer (ch, onset);

                for (int n = 0; n < length; ++n)
                    work[(size_t) n] = x[n] * (float) (0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * n / length));

                fft.performRealOnlyForwardTransform (work.data(), true);

                for (int k = 0; k <= bins; ++k)
                    power[(size_t) k] += work[(size_t) (2 * k)] * work[(size_t) (2 * k)] + work[(size_t) (2 * k + 1)] * work[(size_t) (2 * k + 1)];

                report (progress, 0.3 * (ch + 1) / channels);
            }
        }

        const auto hzPerBin = sampleRate / transformSize;
        const auto firstBin = juce::jmax (3, (int) std::ceil (settings.minimumHz / hzPerBin));
        const auto lastBin = juce::jmin (bins - 3, (int) std::floor (juce::jmin (settings.maximumHz, 0.499 * sampleRate) / hzPerBin));

        if (lastBin <= firstBin)
            return {};

        std::vector<float> logPower (power.size());

        for (size_t k = 0; k < power.size(); ++k)
            logPower[k] = (float) toDb (power[k]);

        const auto floorDb = localFloor (logPower, firstBin, lastBin);
        const auto strongest = *std::max_element (logPower.begin() + firstBin, logPower.begin() + lastBin + 1);
        std::vector<Candidate> candidates;

        for (int k = firstBin; k <= lastBin; ++k)
        {
            const auto v = logPower[(size_t) k];

            if (v < floorDb[(size_t) k] + settings.prominenceDb || v < strongest - settings.rangeDb)
                continue;

            if (! (v > logPower[(size_t) k - 1] && v >= logPower[(size_t) k + 1] && v > logPower[(size_t) k - 2] && v >= logPower[(size_t) k + 2]))
                continue;

            const double a = logPower[(size_t) k - 1], b = v, c = logPower[(size_t) k + 1];
            const auto denominator = a - 2.0 * b + c;
            const auto offset = denominator < 0.0 ? juce::jlimit (-0.5, 0.5, 0.5 * (a - c) / denominator) : 0.0;

            Candidate candidate;
            candidate.bin = k + offset;
            candidate.frequency = candidate.bin * hzPerBin;
            candidate.peakDb = b - 0.25 * (a - c) * offset;

            // Half-power width, for modes too short for the short-time transform. Across a wide peak the noise ripples,
            // so there the middle of the half-power points places it better than the highest ripple does.
            const auto half = candidate.peakDb - 3.0103;
            int left = k, right = k;

            while (left > 1 && logPower[(size_t) left] > half)
                --left;

            while (right < bins - 1 && logPower[(size_t) right] > half)
                ++right;

            const auto crossing = [&logPower, half] (int outside, int inside) {
                const double a = logPower[(size_t) outside], b = logPower[(size_t) inside];
                return outside + (b != a ? (half - a) / (b - a) : 0.0) * (inside - outside);
            };

            const auto leftEdge = crossing (left, left + 1), rightEdge = crossing (right, right - 1);
            candidate.widthHz = (rightEdge - leftEdge) * hzPerBin;

            if (rightEdge - leftEdge > 16.0)
            {
                // A parabola through every bin above half power, by least squares, smooths the ripple away.
                double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, y0 = 0.0, y1 = 0.0, y2 = 0.0;

                for (int j = left + 1; j < right; ++j)
                {
                    const double d = j - k, y = logPower[(size_t) j];
                    s0 += 1.0;
                    s1 += d;
                    s2 += d * d;
                    s3 += d * d * d;
                    s4 += d * d * d * d;
                    y0 += y;
                    y1 += d * y;
                    y2 += d * d * y;
                }

                const juce::dsp::Matrix<double> normal (3, 3, std::array<double, 9> { s0, s1, s2, s1, s2, s3, s2, s3, s4 }.data());
                juce::dsp::Matrix<double> solution (3, 1, std::array<double, 3> { y0, y1, y2 }.data());

                if (normal.solve (solution) && solution (2, 0) < 0.0)
                {
                    const auto vertex = -solution (1, 0) / (2.0 * solution (2, 0));

                    if (k + vertex > leftEdge && k + vertex < rightEdge)
                    {
                        candidate.bin = k + vertex;
                        candidate.frequency = candidate.bin * hzPerBin;
                        candidate.peakDb = solution (0, 0) - solution (1, 0) * solution (1, 0) / (4.0 * solution (2, 0));
                    }
                }
            }

            candidates.push_back (candidate);
        }

        // A peak must stand out from the saddle towards its nearest higher neighbour on each side: the ripples of noise
        // on a wide peak are local maxima too.
        {
            std::vector<float> gapMinimum (candidates.size(), 0.0f); // lowest log power between candidate i - 1 and i

            for (size_t i = 1; i < candidates.size(); ++i)
            {
                const auto from = (size_t) std::lround (candidates[i - 1].bin), to = (size_t) std::lround (candidates[i].bin);
                gapMinimum[i] = *std::min_element (logPower.begin() + (std::ptrdiff_t) juce::jmin (from, to), logPower.begin() + (std::ptrdiff_t) juce::jmax (from, to) + 1);
            }

            std::vector<bool> keep (candidates.size(), true);

            for (size_t i = 0; i < candidates.size(); ++i)
            {
                auto saddle = -1.0e30;

                for (int direction : { -1, 1 })
                {
                    auto lowest = 1.0e30;
                    bool higherFound = false;

                    for (auto j = (std::ptrdiff_t) i + direction; j >= 0 && j < (std::ptrdiff_t) candidates.size(); j += direction)
                    {
                        lowest = juce::jmin (lowest, (double) gapMinimum[(size_t) (direction < 0 ? j + 1 : j)]);

                        if (candidates[(size_t) j].peakDb > candidates[i].peakDb)
                        {
                            higherFound = true;
                            break;
                        }
                    }

                    if (higherFound)
                        saddle = juce::jmax (saddle, lowest);
                }

                keep[i] = candidates[i].peakDb - saddle >= 3.0;
            }

            std::vector<Candidate> kept;

            for (size_t i = 0; i < candidates.size(); ++i)
                if (keep[i])
                    kept.push_back (candidates[i]);

            candidates.swap (kept);
        }

        // The strongest peaks only: beyond a few times the modes wanted, weaker ones are never kept.
        if (candidates.size() > (size_t) settings.maximumModes * 4)
        {
            std::nth_element (candidates.begin(), candidates.begin() + settings.maximumModes * 4, candidates.end(),
                              [] (const Candidate& x, const Candidate& y) { return x.peakDb > y.peakDb; });
            candidates.resize ((size_t) settings.maximumModes * 4);
            std::sort (candidates.begin(), candidates.end(), [] (const Candidate& x, const Candidate& y) { return x.frequency < y.frequency; });
        }

        report (progress, 0.4);

        // Three short-time resolutions: each mode reads the shortest whose main lobe keeps clear of its neighbours,
        // so that close modes do not beat in each other's envelope and short ones still span several frames.
        const double frameSeconds[] = { 0.02, 0.08, 0.34 };
        std::vector<int> sizes;

        for (auto seconds : frameSeconds)
            sizes.push_back (juce::jlimit (256, 1 << 16, 1 << (int) std::lround (std::log2 (seconds * sampleRate))));

        for (size_t i = 0; i < candidates.size(); ++i)
        {
            auto gap = 1.0e9;

            if (i > 0)
                gap = juce::jmin (gap, candidates[i].frequency - candidates[i - 1].frequency);

            if (i + 1 < candidates.size())
                gap = juce::jmin (gap, candidates[i + 1].frequency - candidates[i].frequency);

            candidates[i].stftSize = sizes.back();

            for (auto size : sizes)
                if (4.0 * sampleRate / size <= gap)
                {
                    candidates[i].stftSize = size;
                    break;
                }
        }

        for (size_t s = 0; s < sizes.size(); ++s)
        {
            const auto size = sizes[s];

            if (std::none_of (candidates.begin(), candidates.end(), [size] (const Candidate& c) { return c.stftSize == size; }))
                continue;

            ShortTimePower stft;

            if (! computeShortTimePower (audio, onset, length, juce::jmin (size, 1 << orderOf (length)), stft, shouldStop))
                return {};

            for (auto& c : candidates)
                if (c.stftSize == size)
                {
                    const auto centre = (int) std::lround (c.frequency * stft.size / sampleRate);
                    c.decays = fitDecay (envelopeOf (stft, centre - 1, centre + 1), stft, sampleRate, c.decayTime);
                }

            report (progress, 0.4 + 0.55 * (double) (s + 1) / (double) sizes.size());
        }

        // A mode over before a short frame has passed: its half-power width gives the decay rate instead.
        for (auto& c : candidates)
            if (! c.decays && c.widthHz > 8.0 * sampleRate / sizes.front())
            {
                c.decayTime = modeFinderLn1000 / (juce::MathConstants<double>::pi * c.widthHz);
                c.decays = true;
            }

        std::vector<Mode> modes;

        for (const auto& c : candidates)
        {
            if (! c.decays)
                continue;

            const auto a = modeFinderLn1000 / (c.decayTime * sampleRate);
            const auto amplitude = 2.0 * std::sqrt (std::pow (10.0, c.peakDb / 10.0) / channels) / decayingWindowSum (a, length);
            modes.push_back ({ c.frequency, c.decayTime, amplitude });
        }

        if (modes.size() > (size_t) settings.maximumModes)
        {
            std::nth_element (modes.begin(), modes.begin() + settings.maximumModes, modes.end(),
                              [] (const Mode& x, const Mode& y) { return x.energy() > y.energy(); });
            modes.resize ((size_t) settings.maximumModes);
        }

        // Where modes crowd closer than their own widths (a room, a box) few peaks stand out, and most of a band's
        // energy belongs to no mode found: diffuse modes, spread evenly over the band with the band's own decay,
        // stand for it.
        if (settings.diffuse)
        {
            const auto midSize = juce::jmin (sizes[1], 1 << orderOf (length));
            ShortTimePower stft;
            bool computed = false;
            double total = 0.0;

            for (int k = firstBin; k <= lastBin; ++k)
                total += power[(size_t) k];

            for (int band = -17; band <= 13; ++band)
            {
                const auto centre = 1000.0 * std::pow (2.0, band / 3.0);
                const auto low = centre * std::pow (2.0, -1.0 / 6.0), high = centre * std::pow (2.0, 1.0 / 6.0);

                if (high <= settings.minimumHz || low >= juce::jmin (settings.maximumHz, 0.499 * sampleRate))
                    continue;

                const auto from = juce::jmax (firstBin, (int) std::ceil (low / hzPerBin)), to = juce::jmin (lastBin, (int) std::floor (high / hzPerBin));
                double heard = 0.0, explained = 0.0;

                for (int k = from; k <= to; ++k)
                    heard += power[(size_t) k];

                for (const auto& m : modes)
                {
                    // A mode's power spreads as a Lorentzian of half-width its decay rate over 2 pi (the window's
                    // resolution at least): the skirts of a strong mode fill the bands beside it.
                    const auto a = modeFinderLn1000 / (m.decayTime * sampleRate);
                    const auto halfWidth = juce::jmax (a * sampleRate / juce::MathConstants<double>::twoPi, sampleRate / length);
                    const auto inside = (std::atan ((high - m.frequency) / halfWidth) - std::atan ((low - m.frequency) / halfWidth)) / juce::MathConstants<double>::pi;
                    // Power over the positive half: N / 2 times the windowed energy of a cosine, per channel.
                    explained += inside * channels * 0.5 * m.level * m.level * decayingWindowEnergy (a, length) * transformSize / 2.0;
                }

                if (heard < 0.005 * total || explained > 0.5 * heard)
                    continue;

                if (! computed)
                {
                    if (! computeShortTimePower (audio, onset, length, midSize, stft, shouldStop))
                        return {};

                    computed = true;
                }

                double decayTime = 0.0;
                const auto envelope = envelopeOf (stft, (int) std::floor (low * stft.size / sampleRate), (int) std::ceil (high * stft.size / sampleRate));

                if (! fitDecay (envelope, stft, sampleRate, decayTime))
                    continue;

                // One every 25 cents: as dense as the resonators can make a band sound continuous.
                constexpr int perBand = 16;
                const auto a = modeFinderLn1000 / (decayTime * sampleRate);
                const auto share = (heard - explained) / perBand;
                const auto level = std::sqrt (share / (channels * 0.5 * decayingWindowEnergy (a, length) * transformSize / 2.0));

                for (int i = 0; i < perBand; ++i)
                {
                    const auto f = low * std::pow (high / low, (i + 0.5) / perBand);

                    if (f > settings.minimumHz && f < juce::jmin (settings.maximumHz, 0.499 * sampleRate))
                        modes.push_back ({ f, decayTime, level, true });
                }
            }
        }

        std::sort (modes.begin(), modes.end(), [] (const Mode& x, const Mode& y) { return x.frequency < y.frequency; });
        report (progress, 1.0);
        return modes;
    }
} // namespace nv::corvel
