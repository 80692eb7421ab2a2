/*
 * Fits the builder's amplitude and decay curves to a list of modes once the resonators' places are
 * known. fitAmplitudeAndDecay reads the builder's spectrum. When the occupied curve bins fit
 * within the point budget, it sets one curve point per occupied bin. Otherwise it sets one point
 * per third-octave band, whose gains are corrected against the builder's spectrum over several
 * passes. Both paths express decay relative to a master time from chooseMasterDecay, and both
 * close their curves with withFlatEnds, which DensityPlan also uses along with samplePositions.
 */
#include "processor/FitCurves.h"

#include "processor/RecordingFit.h"

#include <algorithm>
#include <map>

namespace nv::corvel::fitting
{
    namespace
    {
        float decayCurveValue (double seconds, float masterDecay) noexcept
        {
            // Maps a decay's ratio to the master linearly from [0.1, 2], the range
            // chooseMasterDecay clips to, onto [0, 1]. A decay equal to the master gives 0.9 / 1.9
            // ≈ 0.47, and anything outside the range is clamped.
            return (float) juce::jlimit (0.0, 1.0, (seconds / masterDecay - 0.1) / 1.9);
        }

        //==============================================================================
        /** How many resonators each occupied curve bin holds. Resonators parked at the bottom of the axis (below the
            third density bin) stay out: they must stay silent. */
        std::map<int, int> slotsPerCurveBin (const Spectrum& spectrum, int count, bool& parked)
        {
            std::map<int, int> slotsPerBin;

            for (int k = 0; k < count; ++k)
            {
                // Resonators below 20.05 Hz only set the parked flag and are never counted in a
                // bin.
                if (spectrum.frequencies[(size_t) k] < 20.05f)
                    parked = true;
                else
                    ++slotsPerBin[CorvelSpectrumBuilder::binOf (spectrum.frequencies[(size_t) k], curveBins)];
            }

            return slotsPerBin;
        }

        /** The modes' energy, and their log decays weighted by it, summed per occupied curve bin. */
        struct CurveBinSums
        {
            std::map<int, double> energy, logDecay;
        };

        /** Each mode to the occupied bin nearest it, if one lies within two bins. */
        CurveBinSums sumModesPerCurveBin (const std::vector<Mode>& modes, const std::map<int, int>& slotsPerBin)
        {
            CurveBinSums sums;

            for (const auto& m : modes)
            {
                const auto bin = CorvelSpectrumBuilder::binOf ((float) m.frequency, curveBins);
                // lower_bound finds the first occupied bin at or above the mode's bin. The one
                // before it wins only when strictly closer, so a tie goes to the higher bin. A
                // mode more than two bins from every occupied bin is dropped, as is every mode
                // when no bin is occupied.
                auto nearest = slotsPerBin.lower_bound (bin);

                if (nearest == slotsPerBin.end() || (nearest != slotsPerBin.begin() && bin - std::prev (nearest)->first < nearest->first - bin))
                    nearest = nearest == slotsPerBin.begin() ? nearest : std::prev (nearest);

                if (nearest == slotsPerBin.end() || std::abs (nearest->first - bin) > 2)
                    continue;

                sums.energy[nearest->first] += m.energy();
                sums.logDecay[nearest->first] += m.energy() * std::log (m.decayTime);
            }

            return sums;
        }

        /** The curve's ends at zero, below a silent point over the parked resonators if there are any. */
        void closeCurve (juce::Array<Point>& curve, bool parked, const std::vector<float>& curvePositions)
        {
            // The finished order is (0, 0), the silent parked point at the second curve bin if
            // any, the fitted points, then (1, 0). withFlatEnds then copies the first fitted value
            // to x 0 when nothing is parked, while a parked curve keeps zero up to its silent
            // point.
            if (parked)
                curve.insert (0, { curvePositions[1], 0.0f, 0.0f });

            curve.insert (0, { 0.0f, 0.0f, 0.0f });
            curve.add ({ 1.0f, 0.0f, 0.0f });
            curve = withFlatEnds (curve);
        }

        /** A point on every occupied curve bin; a bin without a mode stays silent. */
        void fitPerCurveBin (CorvelSpectrumBuilder& builder, const std::vector<Mode>& modes, const std::map<int, int>& slotsPerBin, bool parked, float masterDecay)
        {
            const auto curvePositions = samplePositions (curveBins);
            auto sums = sumModesPerCurveBin (modes, slotsPerBin);
            double loudest = 0.0;

            // Loudness per resonator is sqrt(energy / slots), and the loudest bin sets 1. Energy 8
            // over 2 slots and energy 1 over 1 slot give 2 and 1, so the gains are 1 and 0.5.
            for (const auto& [bin, e] : sums.energy)
                loudest = juce::jmax (loudest, std::sqrt (e / slotsPerBin.at (bin)));

            juce::Array<Point> amplitude, decay;

            for (const auto& [bin, slots] : slotsPerBin)
            {
                const auto e = sums.energy.count (bin) > 0 ? sums.energy[bin] : 0.0;
                const auto gain = loudest > 0.0 ? std::sqrt (e / slots) / loudest : 0.0;
                // The energy-weighted geometric mean of the bin's mode decays. A bin with
                // resonators but no mode is silent and takes the master decay.
                const auto seconds = e > 0.0 ? std::exp (sums.logDecay[bin] / e) : (double) masterDecay;
                // Bin 0 sits half a bin in, so it does not share x 0 with the closing point.
                const auto x = bin == 0 ? 0.5f / curveBins : curvePositions[(size_t) bin];
                amplitude.add ({ x, (float) gain, 0.0f });
                decay.add ({ x, decayCurveValue (seconds, masterDecay), 0.0f });
            }

            for (auto* curve : { &amplitude, &decay })
                closeCurve (*curve, parked, curvePositions);

            builder.getAmplitudeFunction().restorePoints (amplitude);
            builder.getDecayFunction().restorePoints (decay);
        }

        //==============================================================================
        /** A third-octave band: its edges and place on the axis, its modes' energy and energy-weighted log decay, the
            energy its resonators ring with, and the gain asked of them. */
        struct ThirdOctave
        {
            double low, high;
            float x;
            double energy = 0.0, logDecay = 0.0, realised = 0.0, gain = 0.0;
        };

        /** Third-octave bands from 25 Hz to 16 kHz, the outer two reaching 20 Hz and 20 kHz. */
        std::vector<ThirdOctave> thirdOctaveBands()
        {
            std::vector<ThirdOctave> bands;

            // k from -16 to 12 gives 29 centres, from about 24.8 Hz to 16 kHz, each band reaching
            // a sixth of an octave to either side.
            for (int k = -16; k <= 12; ++k)
            {
                const auto centre = 1000.0 * std::pow (2.0, k / 3.0);
                bands.push_back ({ centre * std::pow (2.0, -1.0 / 6.0), centre * std::pow (2.0, 1.0 / 6.0), (float) axisPosition (centre) });
            }

            bands.front().low = 20.0;
            bands.back().high = 20000.0;
            return bands;
        }

        int thirdOctaveOf (const std::vector<ThirdOctave>& bands, double hz)
        {
            // Returns the first band whose top lies above hz. Anything below 20 Hz falls into the
            // first band, and anything above the last top falls into the last.
            for (size_t b = 0; b < bands.size(); ++b)
                if (hz < bands[b].high)
                    return (int) b;

            return (int) bands.size() - 1;
        }

        /** The modes' energy per band, and a first gain for its resonators that shares it among them. */
        void startBandGains (std::vector<ThirdOctave>& bands, const std::vector<Mode>& modes, const Spectrum& spectrum, int count)
        {
            for (const auto& m : modes)
            {
                auto& band = bands[(size_t) thirdOctaveOf (bands, m.frequency)];
                band.energy += m.energy();
                band.logDecay += m.energy() * std::log (m.decayTime);
            }

            std::vector<int> slotsInBand (bands.size(), 0);

            for (int k = 0; k < count; ++k)
                ++slotsInBand[(size_t) thirdOctaveOf (bands, spectrum.frequencies[(size_t) k])];

            // The first gain shares a band's energy equally among its resonators: energy 8 over 2
            // resonators gives 2. A band without resonators gets 0.
            for (size_t b = 0; b < bands.size(); ++b)
                bands[b].gain = slotsInBand[b] > 0 ? std::sqrt (bands[b].energy / slotsInBand[b]) : 0.0;
        }

        juce::Array<Point> bandAmplitudePoints (const std::vector<ThirdOctave>& bands)
        {
            juce::Array<Point> pts;
            double loudest = 0.0;

            for (const auto& band : bands)
                loudest = juce::jmax (loudest, band.gain);

            pts.add ({ 0.0f, 0.0f, 0.0f });

            for (const auto& band : bands)
                pts.add ({ band.x, loudest > 0.0 ? (float) (band.gain / loudest) : 0.0f, 0.0f });

            pts.add ({ 1.0f, 0.0f, 0.0f });
            return withFlatEnds (pts);
        }

        /** Neighbouring bands share the resonators between their points: a few corrections settle every band. */
        void correctBandGains (CorvelSpectrumBuilder& builder, std::vector<ThirdOctave>& bands, int count)
        {
            // Each pass lets the builder place resonators with the current curve and sums each
            // band's squared gains. Each band's gain is then scaled by the square root of its
            // wanted share of the energy over its realised share. A band wanting 10% but ringing
            // with 40% has its gain halved. Bands without modes or without resonators keep their
            // gain.
            for (int iteration = 0; iteration < 8; ++iteration)
            {
                builder.getAmplitudeFunction().restorePoints (bandAmplitudePoints (bands));
                const auto placed = builder.getSpectrum();

                for (auto& band : bands)
                    band.realised = 0.0;

                for (int k = 0; k < count; ++k)
                    bands[(size_t) thirdOctaveOf (bands, placed.frequencies[(size_t) k])].realised += (double) placed.gains[(size_t) k] * placed.gains[(size_t) k];

                double scale = 0.0, target = 0.0;

                for (const auto& band : bands)
                {
                    scale += band.realised;
                    target += band.energy;
                }

                for (auto& band : bands)
                    if (band.energy > 0.0 && band.realised > 0.0)
                        band.gain *= std::sqrt ((band.energy / target) / (band.realised / scale));
            }
        }

        /** A band without modes takes the decay of the nearest band with some, so the curve stays smooth. */
        juce::Array<Point> bandDecayPoints (const std::vector<ThirdOctave>& bands, float masterDecay)
        {
            juce::Array<Point> decay;
            decay.add ({ 0.0f, 0.0f, 0.0f });

            for (size_t b = 0; b < bands.size(); ++b)
            {
                size_t source = b;

                // Searches outward one band at a time, checking the lower side before the higher
                // one at each distance, so a tie takes the lower band. When no band holds energy,
                // the master decay is used.
                for (size_t d = 0; d < bands.size() && bands[source].energy <= 0.0; ++d)
                {
                    if (b >= d && bands[b - d].energy > 0.0)
                        source = b - d;
                    else if (b + d < bands.size() && bands[b + d].energy > 0.0)
                        source = b + d;
                }

                const auto seconds = bands[source].energy > 0.0 ? std::exp (bands[source].logDecay / bands[source].energy) : (double) masterDecay;
                decay.add ({ bands[b].x, decayCurveValue (seconds, masterDecay), 0.0f });
            }

            decay.add ({ 1.0f, 0.0f, 0.0f });
            return withFlatEnds (decay);
        }

        /** A point per third-octave band, corrected until each band's resonators ring with the energy of its modes. */
        void fitPerThirdOctave (CorvelSpectrumBuilder& builder, const std::vector<Mode>& modes, const Spectrum& spectrum, int count, float masterDecay)
        {
            // The first gains need the resonators' spectrum. Correcting them rewrites the
            // builder's amplitude curve, and the decay curve is written last.
            auto bands = thirdOctaveBands();
            startBandGains (bands, modes, spectrum, count);
            correctBandGains (builder, bands, count);
            builder.getDecayFunction().restorePoints (bandDecayPoints (bands, masterDecay));
        }
    } // namespace

    std::vector<float> samplePositions (int n)
    {
        std::vector<float> positions ((size_t) n);
        // Positions k / n, added up in float from 0. n = 4 gives 0, 0.25, 0.5 and 0.75, so 1 is
        // never included.
        const auto step = 1.0f / (float) n;
        auto s = 0.0f;

        for (auto& p : positions)
        {
            p = s;
            s += step;
        }

        return positions;
    }

    int nearestDensityBin (double hz) noexcept
    {
        // Rounds the axis position to the nearest bin and clamps the result into [0, densityBins -
        // 1].
        return juce::jlimit (0, densityBins - 1, (int) std::lround (axisPosition (hz) * densityBins));
    }

    float chooseMasterDecay (const std::vector<Mode>& modes)
    {
        auto best = 1.0, bestError = 1.0e300;

        // 401 candidates spaced evenly in log from 0.1 to 10. Each costs the energy-weighted
        // squared log of how far the modes' decays would be clipped into [0.1, 2] times the
        // candidate. With no modes every error is 0, and the first candidate, 0.1, wins.
        for (int step = 0; step <= 400; ++step)
        {
            const auto master = 0.1 * std::pow (100.0, step / 400.0);
            double error = 0.0;

            for (const auto& m : modes)
            {
                const auto held = juce::jlimit (0.1 * master, 2.0 * master, m.decayTime);
                const auto e = std::log (held / m.decayTime);
                error += m.energy() * e * e;
            }

            // Ties (every decay inside the range) go to the shortest master, which leaves room above.
            if (error < bestError * (1.0 - 1.0e-9))
            {
                bestError = error;
                best = master;
            }
        }

        return (float) best;
    }

    juce::Array<Point> withFlatEnds (juce::Array<Point> points)
    {
        jassert (points.size() >= 2);
        // The first point takes the second point's value and loses its bend, and the last point
        // takes its neighbour's value. At least two points are required.
        points.getReference (0).y = points[1].y;
        points.getReference (0).curve = 0.0f;
        points.getReference (points.size() - 1).y = points[points.size() - 2].y;
        return points;
    }

    std::unique_ptr<juce::XmlElement> stateOf (skelda::SkeldaFunction& f)
    {
        // saveToXml writes the function under a temporary parent, and a copy of that first child
        // is returned, owned by the caller.
        juce::XmlElement parent ("fit");
        f.saveToXml (parent);
        return std::make_unique<juce::XmlElement> (*parent.getFirstChildElement());
    }

    void fitAmplitudeAndDecay (CorvelSpectrumBuilder& builder, const std::vector<Mode>& modes, int count, float masterDecay)
    {
        const auto spectrum = builder.getSpectrum();
        bool parked = false;
        const auto slotsPerBin = slotsPerCurveBin (spectrum, count, parked);

        // The per-bin fit is used while the occupied bins leave four points of the budget for the
        // closing points. Beyond that, the curve falls back to third-octave bands.
        if ((int) slotsPerBin.size() <= RecordingFit::maximumCurvePoints - 4)
            fitPerCurveBin (builder, modes, slotsPerBin, parked, masterDecay);
        else
            fitPerThirdOctave (builder, modes, spectrum, count, masterDecay);
    }
} // namespace nv::corvel::fitting
