#include "plugin/gui/ResonatorDisplay.h"

#include "plugin/gui/FrequencyAxis.h"

namespace nv::corvel
{
    ResonatorDisplay::ResonatorDisplay()
    {
        usedColours.ensureStorageAllocated (colourCount);
        setColours (juce::Colours::green, juce::Colours::blue);
    }

    bool ResonatorDisplay::setSpectrum (const nv::corvel::Spectrum& s)
    {
        const auto n = juce::jlimit (0, maxSlots, s.resonatorCount);
        bool changed = n != count;

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            const auto v = FrequencyAxis::toNormalised (s.frequencies[i]);
            const auto g = std::abs (s.gains[i]);
            const auto c = (juce::uint8) colourIndexFor (s.decayTimes[i], s.masterDecay);
            changed = changed || v != frequencies[i] || g != gains[i] || c != colourIndices[i];
            frequencies[i] = v;
            gains[i] = g;
            colourIndices[i] = c;
        }

        count = n;
        return changed;
    }

    bool ResonatorDisplay::setRinging (const float* amplitudes, int n)
    {
        bool changed = false;

        for (size_t i = 0; i < (size_t) maxSlots; ++i)
        {
            const auto level = (juce::uint8) (i < (size_t) n ? ringingLevelFor (amplitudes[i], n) : 0);
            changed = changed || (level != ringing[i] && i < (size_t) count);
            ringing[i] = level;
        }

        return changed;
    }

    bool ResonatorDisplay::clearRinging()
    {
        return setRinging (nullptr, 0);
    }

    int ResonatorDisplay::colourIndexFor (float decaySeconds, float masterDecaySeconds) noexcept
    {
        const auto ratio = masterDecaySeconds > 0.0f ? decaySeconds / (2.0f * masterDecaySeconds) : 1.0f;
        // Written so that NaN lands on 0.
        return ratio > 0.0f ? (int) juce::jmin (255.0f, ratio * 255.0f) : 0;
    }

    int ResonatorDisplay::ringingLevelFor (float amplitude, int count) noexcept
    {
        if (! (amplitude > 0.0f))
            return 0;

        const auto db = juce::jmin (0.0f, 20.0f * std::log10 (amplitude * std::sqrt ((float) juce::jmax (1, count))));
        return juce::jlimit (0, ringingLevels - 1, (int) std::ceil ((db + ringingRangeDb) / ringingRangeDb * (float) (ringingLevels - 1)));
    }

    void ResonatorDisplay::setColours (juce::Colour shortDecay, juce::Colour longDecay)
    {
        const juce::ColourGradient gradient (shortDecay, 0.0f, 0.0f, longDecay, 1.0f, 0.0f, false);

        for (size_t k = 0; k < colours.size(); ++k)
            colours[k] = gradient.getColourAtPosition ((double) k / 255.0);
    }

    void ResonatorDisplay::paintBars (juce::Graphics& g, int left, int innerWidth, float bottom, float height, const Style& style)
    {
        for (auto index : usedColours)
            barLists[(size_t) index].clear();

        for (auto& list : ringingLists)
            list.clear();

        usedColours.clearQuick();

        for (size_t i = 0; i < (size_t) count; ++i)
        {
            const auto barHeight = gains[i] * height;

            if (! (barHeight > 0.0f))
                continue;

            const auto index = colourIndices[i];
            auto& list = barLists[index];

            if (list.isEmpty())
                usedColours.add (index);

            const juce::Rectangle<float> bar ((float) FrequencyAxis::barX (frequencies[i], left, innerWidth), bottom - barHeight, 1.0f, barHeight);
            list.addWithoutMerging (bar);

            if (ringing[i] > 0)
                ringingLists[ringing[i]].addWithoutMerging (bar);
        }

        for (auto index : usedColours)
        {
            auto colour = colours[(size_t) index];

            if (style.dimmed)
                colour = style.darkTheme ? colour.darker (0.4f) : colour.brighter (0.4f);

            g.setColour (colour);
            g.fillRectList (barLists[(size_t) index]);
        }

        if (style.dimmed)
            return;

        for (int level = 1; level < ringingLevels; ++level)
        {
            if (ringingLists[(size_t) level].isEmpty())
                continue;

            g.setColour (style.ringingColour.withMultipliedAlpha ((float) level / (float) (ringingLevels - 1)));
            g.fillRectList (ringingLists[(size_t) level]);
        }
    }
} // namespace nv::corvel
