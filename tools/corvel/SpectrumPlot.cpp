#include "corvel/SpectrumPlot.h"

#include <cmath>

namespace nv::corvel::cli
{
    namespace
    {
        const juce::Colour background (0xff15181c), grid (0xff2c3137), label (0xffa8b0b8), bar (0xffe8c36a);
        const juce::Colour densityColour (0xff5fb3f0), decayColour (0xffe0707a), amplitudeColour (0xff7fd08a);

        juce::String frequencyLabel (double hz) { return hz >= 1000.0 ? juce::String (hz / 1000.0) + "k" : juce::String (hz); }
    }

    juce::Image drawSpectrum (CorvelProcessor& processor, const nv::corvel::Spectrum& spectrum, int width, int height, const juce::String& title)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (background);

        const auto fontHeight = juce::jlimit (10.0f, 18.0f, height / 40.0f);
        const auto plot = juce::Rectangle<float> (0.0f, 0.0f, float (width), float (height))
                              .withTrimmedLeft (fontHeight * 3.0f)
                              .withTrimmedRight (fontHeight * 1.5f)
                              .withTrimmedTop (fontHeight * 3.0f)
                              .withTrimmedBottom (fontHeight * 2.5f);
        const auto logRange = std::log (double (CorvelSpectrumBuilder::maximumFrequency / CorvelSpectrumBuilder::minimumFrequency));
        const auto xOf = [&] (double hz) { return plot.getX() + float (std::log (hz / CorvelSpectrumBuilder::minimumFrequency) / logRange) * plot.getWidth(); };
        const auto yOf = [&] (double normalised) { return plot.getBottom() - float (normalised) * plot.getHeight(); };

        g.setFont (fontHeight);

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
            const auto x = xOf (juce::jlimit (20.0f, 20000.0f, spectrum.frequencies[slot]));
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

        g.setColour (label);
        g.drawText (title, juce::Rectangle<float> (plot.getX(), 0.0f, plot.getWidth(), fontHeight * 2.6f), juce::Justification::centredLeft);

        auto legend = juce::Rectangle<float> (plot.getRight() - fontHeight * 30.0f, 0.0f, fontHeight * 30.0f, fontHeight * 2.6f);
        const std::pair<const char*, juce::Colour> entries[] = { { "density", densityColour }, { "decay", decayColour }, { "amplitude", amplitudeColour }, { "resonators", bar } };

        const auto entryWidth = legend.getWidth() / 4.0f;

        for (const auto& [text, colour] : entries)
        {
            auto entry = legend.removeFromLeft (entryWidth);
            g.setColour (colour);
            g.fillRect (entry.removeFromLeft (fontHeight).withSizeKeepingCentre (fontHeight * 0.8f, 3.0f));
            g.setColour (label);
            g.drawText (text, entry.withTrimmedLeft (4.0f), juce::Justification::centredLeft);
        }

        return image;
    }
}
