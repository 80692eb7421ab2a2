/*
 * Draws the tool's plots into software images. PlotFrame sets up the shared layout of background,
 * font-scaled margins, frequency grid, title and legend, and each drawing function supplies its
 * own x and y mappings. drawSpectraCompared runs each of two sounds through one FFT in bandLevels
 * and draws them as lines on a 20 Hz to 20 kHz log axis against dB. drawSpectrum draws the
 * processor's resonators as bars and samples three functions of its spectrum builder as curves.
 * Each picture draws the grid first and the title and legend last.
 */
#include "corvel/SpectrumPlot.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace nv::corvel::cli
{
    namespace
    {
        // The bar colour also serves as the second sound's line in comparisons.
        const juce::Colour background (0xff15181c), grid (0xff2c3137), label (0xffa8b0b8), bar (0xffe8c36a);
        const juce::Colour densityColour (0xff5fb3f0), decayColour (0xffe0707a), amplitudeColour (0xff7fd08a);

        // 1500 gives "1.5k" and 500 gives "500".
        juce::String frequencyLabel (double hz) { return hz >= 1000.0 ? juce::String (hz / 1000.0) + "k" : juce::String (hz); }

        constexpr int bandsPerOctave = 24;
        // floorDb is both the lowest level a band is clamped to and the bottom of the comparison
        // plot.
        constexpr double lowestBand = 20.0, floorDb = -60.0;

        /** Mean power in quarter-tone bands from 20 Hz up, in dB below the loudest band: the channels summed, the first
            few seconds (zero-padded to a power of two) in one transform. */
        std::vector<double> bandLevels (const PlottedSound& sound)
        {
            // At most 2^18 samples are used. For 100000 samples, log2 is about 16.6, giving order
            // 17, a 131072-point transform with the rest zero-padded. Empty audio gives order 4, a
            // transform of zeros.
            const auto length = juce::jmin (sound.audio.getNumSamples(), 1 << 18);
            const auto order = juce::jmax (4, juce::roundToInt (std::ceil (std::log2 (juce::jmax (2, length)))));
            juce::dsp::FFT fft (order);
            // The frequency-only transform needs a buffer of twice the FFT size.
            std::vector<float> data (size_t (2 * fft.getSize()), 0.0f);

            // Channels are summed, not averaged.
            for (int ch = 0; ch < sound.audio.getNumChannels(); ++ch)
                for (int i = 0; i < length; ++i)
                    data[size_t (i)] += sound.audio.getSample (ch, i);

            // Passing true skips the negative frequencies; magnitudes land in the first half of
            // data.
            fft.performFrequencyOnlyForwardTransform (data.data(), true);
            // For example, 48000 Hz over 131072 points gives about 0.366 Hz per bin.
            const auto binHz = sound.sampleRate / fft.getSize();
            // log2(1000)·24 ≈ 239.2, so there are 239 bands.
            const auto bands = int (std::log2 (20000.0 / lowestBand) * bandsPerOctave);
            std::vector<double> power (size_t (bands), 0.0);
            std::vector<int> count (size_t (bands), 0);

            // Bin 0 (DC) is skipped. Bins below 20 Hz give negative bands, and bins above the last
            // band are dropped too. For example, 1000 Hz gives floor(log2(50)·24) = band 135.
            for (int bin = 1; bin <= fft.getSize() / 2; ++bin)
                if (const auto band = int (std::floor (std::log2 (bin * binHz / lowestBand) * bandsPerOctave)); band >= 0 && band < bands)
                {
                    power[size_t (band)] += double (data[size_t (bin)]) * data[size_t (bin)];
                    ++count[size_t (band)];
                }

            // Each band becomes its mean power, and empty bands stay 0. The tiny starting value
            // avoids dividing by zero on silence, where every band then sits at floorDb.
            double loudest = 1.0e-30;

            for (size_t b = 0; b < power.size(); ++b)
                loudest = juce::jmax (loudest, power[b] /= juce::jmax (1, count[b]));

            // Levels are relative to the loudest band, which is 0 dB; half its power is about −3
            // dB.
            for (auto& p : power)
                p = juce::jmax (floorDb, 10.0 * std::log10 (juce::jmax (1.0e-30, p / loudest)));

            return power;
        }

        /** A picture's background, its plot area inside margins that scale with the font, the frequency grid labelled
            along the bottom, the title and a legend above. */
        class PlotFrame
        {
        public:
            // The font height is height/40, limited to 10 to 18, so 600 pixels gives 15. Margins
            // are leftMarginInFonts fonts on the left, 1.5 on the right, 3 on top and 2.5 below.
            PlotFrame (int width, int height, float leftMarginInFonts)
                : image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType()),
                  g (image),
                  fontHeight (juce::jlimit (10.0f, 18.0f, height / 40.0f)),
                  plot (juce::Rectangle<float> (0.0f, 0.0f, float (width), float (height))
                            .withTrimmedLeft (fontHeight * leftMarginInFonts)
                            .withTrimmedRight (fontHeight * 1.5f)
                            .withTrimmedTop (fontHeight * 3.0f)
                            .withTrimmedBottom (fontHeight * 2.5f))
            {
                g.fillAll (background);
                g.setFont (fontHeight);
            }

            /** Lines at 20, 50, 100, 200, 500 Hz and so on to 20 kHz, where xOf (hz) puts them. */
            template <typename XOf>
            void drawFrequencyGrid (XOf xOf)
            {
                // Draws lines at 20, 50, 100, 200, 500 and so on up to 20000; the products 50000
                // and 100000 are skipped. Each label is centred in a 60-pixel box under its line.
                for (const double decade : { 10.0, 100.0, 1000.0, 10000.0 })
                    for (const double step : { 2.0, 5.0, 10.0 })
                        if (const auto hz = decade * step; hz >= 20.0 && hz <= 20000.0)
                        {
                            const auto x = xOf (hz);
                            g.setColour (grid);
                            g.drawVerticalLine (juce::roundToInt (x), plot.getY(), plot.getBottom());
                            g.setColour (label);
                            g.drawText (frequencyLabel (hz), juce::Rectangle<float> (x - 30.0f, plot.getBottom() + 4.0f, 60.0f, fontHeight * 1.5f), juce::Justification::centredTop);
                        }
            }

            /** The title on the left; on the right, the entries side by side in a legend so many fonts wide. */
            void drawTitleAndLegend (const juce::String& title, float legendWidthInFonts, std::initializer_list<std::pair<juce::String, juce::Colour>> entries)
            {
                g.setColour (label);
                g.drawText (title, juce::Rectangle<float> (plot.getX(), 0.0f, plot.getWidth(), fontHeight * 2.6f), juce::Justification::centredLeft);

                // The legend is right-aligned with the plot and split equally between the entries,
                // each a short coloured swatch followed by its text.
                auto legend = juce::Rectangle<float> (plot.getRight() - fontHeight * legendWidthInFonts, 0.0f, fontHeight * legendWidthInFonts, fontHeight * 2.6f);
                const auto entryWidth = legend.getWidth() / float (entries.size());

                for (const auto& [text, colour] : entries)
                {
                    auto entry = legend.removeFromLeft (entryWidth);
                    g.setColour (colour);
                    g.fillRect (entry.removeFromLeft (fontHeight).withSizeKeepingCentre (fontHeight * 0.8f, 3.0f));
                    g.setColour (label);
                    g.drawText (text, entry.withTrimmedLeft (4.0f), juce::Justification::centredLeft);
                }
            }

            // Members are initialised in this order: g draws into image, and plot uses fontHeight,
            // so the order must stay.
            juce::Image image;
            juce::Graphics g;
            const float fontHeight;
            const juce::Rectangle<float> plot;
        };
    }

    // The 4-font left margin holds the dB labels. x is log2 position between 20 Hz and 20 kHz, so
    // about 632 Hz lands mid-width; 0 dB is at the top and floorDb at the bottom.
    juce::Image drawSpectraCompared (const PlottedSound& first, const PlottedSound& second, int width, int height, const juce::String& title)
    {
        PlotFrame frame (width, height, 4.0f);
        auto& g = frame.g;
        const auto& plot = frame.plot;
        const auto fontHeight = frame.fontHeight;
        const auto octaves = std::log2 (20000.0 / lowestBand);
        const auto xOf = [&] (double hz) { return plot.getX() + float (std::log2 (hz / lowestBand) / octaves) * plot.getWidth(); };
        const auto yOf = [&] (double db) { return plot.getY() + float (db / floorDb) * plot.getHeight(); };
        frame.drawFrequencyGrid (xOf);

        // Gives six lines, at 0, −12, −24, −36, −48 and −60 dB.
        for (double db = 0.0; db >= floorDb; db -= 12.0)
        {
            g.setColour (grid);
            g.drawHorizontalLine (juce::roundToInt (yOf (db)), plot.getX(), plot.getRight());
            g.setColour (label);
            g.drawText (juce::String (juce::roundToInt (db)) + " dB", juce::Rectangle<float> (0.0f, yOf (db) - fontHeight, plot.getX() - 6.0f, fontHeight * 2.0f), juce::Justification::centredRight);
        }

        // The legend below repeats these same name and colour pairs.
        const std::pair<const PlottedSound*, juce::Colour> sounds[] = { { &first, densityColour }, { &second, bar } };

        for (const auto& [sound, colour] : sounds)
        {
            const auto levels = bandLevels (*sound);
            juce::Path path;

            for (size_t b = 0; b < levels.size(); ++b)
            {
                // Each band is plotted at its centre, 20·2^((b+0.5)/24) Hz.
                const auto point = juce::Point<float> (xOf (lowestBand * std::exp2 ((double (b) + 0.5) / bandsPerOctave)), yOf (levels[b]));
                b == 0 ? path.startNewSubPath (point) : path.lineTo (point);
            }

            g.setColour (colour);
            g.strokePath (path, juce::PathStrokeType (1.5f));
        }

        frame.drawTitleAndLegend (title, 20.0f, { { first.name, densityColour }, { second.name, bar } });
        return frame.image;
    }

    // x uses the natural log between the builder's minimum and maximum frequency, and y puts 0 at
    // the bottom and 1 at the top. There are no labels on the y axis, hence the narrower margin.
    juce::Image drawSpectrum (CorvelProcessor& processor, const nv::corvel::Spectrum& spectrum, int width, int height, const juce::String& title)
    {
        PlotFrame frame (width, height, 3.0f);
        auto& g = frame.g;
        const auto& plot = frame.plot;
        const auto logRange = std::log (double (CorvelSpectrumBuilder::maximumFrequency / CorvelSpectrumBuilder::minimumFrequency));
        const auto xOf = [&] (double hz) { return plot.getX() + float (std::log (hz / CorvelSpectrumBuilder::minimumFrequency) / logRange) * plot.getWidth(); };
        const auto yOf = [&] (double normalised) { return plot.getBottom() - float (normalised) * plot.getHeight(); };
        frame.drawFrequencyGrid (xOf);

        for (const double level : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        {
            g.setColour (grid);
            g.drawHorizontalLine (juce::roundToInt (yOf (level)), plot.getX(), plot.getRight());
        }

        // Bars first, so the curves stay readable on top; brightness follows decay time against the longest.
        float longest = 0.0f;

        for (int k = 0; k < spectrum.resonatorCount; ++k)
            longest = juce::jmax (longest, spectrum.decayTimes[size_t (k)]);

        for (int k = 0; k < spectrum.resonatorCount; ++k)
        {
            const auto slot = size_t (k);
            // Frequencies are held to 20 to 20000 Hz before mapping.
            const auto x = xOf (juce::jlimit (20.0f, 20000.0f, spectrum.frequencies[slot]));
            // Opacity runs from 0.35 to 1 with decay against the longest, so half the longest
            // gives 0.675. If every decay is 0, every bar is fully opaque.
            const auto brightness = longest > 0.0f ? 0.35f + 0.65f * spectrum.decayTimes[slot] / longest : 1.0f;
            g.setColour (bar.withAlpha (brightness));
            g.fillRect (juce::Rectangle<float> (x - 0.75f, yOf (spectrum.gains[slot]), 1.5f, plot.getBottom() - yOf (spectrum.gains[slot])));
        }

        auto& builder = processor.getSpectrumBuilder();
        const std::pair<skelda::SkeldaFunction*, juce::Colour> curves[] = { { &builder.getDensityFunction(), densityColour },
                                                                            { &builder.getDecayFunction(), decayColour },
                                                                            { &builder.getAmplitudeFunction(), amplitudeColour } };

        for (const auto& [function, colour] : curves)
        {
            juce::Path path;
            // One sample per pixel of plot width. Each function is read at a position from 0 to 1
            // across the plot, not in Hz, and its value is held to 0 to 1.
            const auto steps = juce::roundToInt (plot.getWidth());

            for (int i = 0; i <= steps; ++i)
            {
                const auto x = float (i) / float (steps);
                const auto point = juce::Point<float> (plot.getX() + x * plot.getWidth(), yOf (juce::jlimit (0.0f, 1.0f, function->getValueAt (x))));
                i == 0 ? path.startNewSubPath (point) : path.lineTo (point);
            }

            g.setColour (colour);
            g.strokePath (path, juce::PathStrokeType (2.0f));
        }

        frame.drawTitleAndLegend (title, 30.0f, { { "density", densityColour }, { "decay", decayColour }, { "amplitude", amplitudeColour }, { "resonators", bar } });
        return frame.image;
    }
}
