/*
 * Turns a Spectrum and per-slot ringing amplitudes into per-slot bytes and bar positions, and
 * paints them as one-pixel bars. setSpectrum and setRinging return whether anything visible
 * changed, so callers repaint only then. paintBars groups bars into one RectangleList per colour
 * index, and paintRinging into one per ringing level. Both fill the shared entries scratch array
 * and pass it to addColumns, which merges bars in the same column. ringingBounds applies
 * paintRinging's filter to give the area the glow covers.
 */
#include "plugin/gui/ResonatorDisplay.h"

#include "plugin/gui/FrequencyAxis.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace nv::corvel
{
    ResonatorDisplay::ResonatorDisplay()
    {
        // Room for every colour index, so usedColours.add in paintBars need not allocate while
        // painting.
        usedColours.ensureStorageAllocated (colourCount);
        setColours (juce::Colours::green, juce::Colours::blue);
    }

    bool ResonatorDisplay::setSpectrum (const nv::corvel::Spectrum& s)
    {
        // Slots at n and beyond keep stale values, but every loop stops at count, so they are
        // never drawn.
        const auto n = juce::jlimit (0, maxSlots, s.resonatorCount);
        // A change in count alone marks the bars changed, even if every remaining slot matches.
        bool changed = n != count;

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            const auto v = FrequencyAxis::toNormalised (s.frequencies[i]);
            // The sign is dropped: a negative gain draws as a bar of the same height as its
            // positive.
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
            // Slots from n up to maxSlots are set to 0 without reading amplitudes, which lets
            // clearRinging pass nullptr with 0.
            const auto level = (juce::uint8) (i < (size_t) n ? ringingLevelFor (amplitudes[i], n) : 0);
            // Only slots below count can report a change, since hidden slots draw nothing.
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
        // Decay equal to the master decay gives ratio 0.5, so index 127; twice the master or more
        // caps at 255. For example, 1 s against a 2 s master gives 0.25, so index 63. A master of
        // 0 or less gives 255.
        const auto ratio = masterDecaySeconds > 0.0f ? decaySeconds / (2.0f * masterDecaySeconds) : 1.0f;
        // Written so that NaN lands on 0.
        return ratio > 0.0f ? (int) juce::jmin (255.0f, ratio * 255.0f) : 0;
    }

    int ResonatorDisplay::ringingLevelFor (float amplitude, int count) noexcept
    {
        // Zero, negative and NaN amplitudes are all silent.
        if (! (amplitude > 0.0f))
            return 0;

        // Scaling by sqrt (count) puts a full share at 0 dB. With count 4, amplitude 0.5 gives 0
        // dB and level ceil (60 / 60 * 15) = 15, while 0.05 gives -20 dB and level ceil (40 / 60 *
        // 15) = 10. Anything at or below -60 dB clamps to 0.
        const auto db = juce::jmin (0.0f, 20.0f * std::log10 (amplitude * std::sqrt ((float) juce::jmax (1, count))));
        return juce::jlimit (0, ringingLevels - 1, (int) std::ceil ((db + ringingRangeDb) / ringingRangeDb * (float) (ringingLevels - 1)));
    }

    void ResonatorDisplay::setColours (juce::Colour shortDecay, juce::Colour longDecay)
    {
        // The gradient runs from x 0 to 1, so entry 0 is exactly shortDecay and entry 255 exactly
        // longDecay.
        const juce::ColourGradient gradient (shortDecay, 0.0f, 0.0f, longDecay, 1.0f, 0.0f, false);

        for (size_t k = 0; k < colours.size(); ++k)
            colours[k] = gradient.getColourAtPosition ((double) k / 255.0);
    }

    juce::Rectangle<int> ResonatorDisplay::barRectangle (size_t slot, int left, int innerWidth, float bottom, float height) const noexcept
    {
        // Whole pixels, at least one: fractional rectangles go through an edge table, which made the bars the costliest
        // drawing of the editor while sound plays.
        const auto base = (int) bottom, top = juce::jmin (juce::roundToInt (bottom - gains[slot] * height), base - 1);
        // Example: bottom 100.7, gain 0.5, height 50 gives base 100 and top round (75.7) = 76, so
        // the bar is 24 pixels tall.
        return { FrequencyAxis::barX (frequencies[slot], left, innerWidth), top, 1, base - top };
    }

    template <size_t lists>
    void ResonatorDisplay::addColumns (int n, std::array<juce::RectangleList<int>, lists>& into, int base)
    {
        // Bars of one list sharing a column are laid as one, the tallest (they all stand on the base): a translucent
        // colour covers their union once, and there are fewer rectangles to fill.
        const auto end = entries.begin() + n;
        // Sorting by list, then x, then top puts the tallest bar (smallest top) first in each
        // column of each list, and the loop below keeps only that first bar.
        std::sort (entries.begin(), end, [] (const BarEntry& a, const BarEntry& b) { return std::tie (a.list, a.x, a.top) < std::tie (b.list, b.x, b.top); });

        for (auto e = entries.begin(); e != end; ++e)
            if (e == entries.begin() || e->list != (e - 1)->list || e->x != (e - 1)->x)
                into[(size_t) e->list].addWithoutMerging ({ e->x, e->top, 1, base - e->top });
    }

    void ResonatorDisplay::paintBars (juce::Graphics& g, int left, int innerWidth, float bottom, float height, const Style& style)
    {
        // Only the lists filled by the previous paint are cleared, not all 256.
        for (auto index : usedColours)
            barLists[(size_t) index].clear();

        usedColours.clearQuick();
        std::array<bool, colourCount> used {};
        int n = 0;

        for (size_t i = 0; i < (size_t) count; ++i)
        {
            // Written as a negation so that zero, negative and NaN heights are all skipped.
            if (! (gains[i] * height > 0.0f))
                continue;

            const auto index = colourIndices[i];

            // Colours are laid in the order the slots first use them.
            if (! std::exchange (used[index], true))
                usedColours.add (index);

            const auto bar = barRectangle (i, left, innerWidth, bottom, height);
            // n never exceeds count, which is at most maxSlots, the size of entries.
            entries[(size_t) n++] = { index, bar.getX(), bar.getY() };
        }

        addColumns (n, barLists, (int) bottom);

        for (auto index : usedColours)
        {
            auto colour = colours[(size_t) index];

            if (style.dimmed)
                colour = style.darkTheme ? colour.darker (0.4f) : colour.brighter (0.4f);

            g.setColour (colour);
            g.fillRectList (barLists[(size_t) index]);
        }
    }

    bool ResonatorDisplay::paintRinging (juce::Graphics& g, int left, int innerWidth, float bottom, float height, const Style& style)
    {
        for (auto& list : ringingLists)
            list.clear();

        int n = 0;

        for (size_t i = 0; i < (size_t) count; ++i)
        {
            // Level 0 and flat bars are skipped, the same filter ringingBounds uses, so the two
            // describe the same glow.
            if (ringing[i] == 0 || ! (gains[i] * height > 0.0f))
                continue;

            const auto bar = barRectangle (i, left, innerWidth, bottom, height);
            entries[(size_t) n++] = { ringing[i], bar.getX(), bar.getY() };
        }

        addColumns (n, ringingLists, (int) bottom);

        for (int level = 1; level < ringingLevels; ++level)
        {
            if (ringingLists[(size_t) level].isEmpty())
                continue;

            // Alpha grows with the level: level 15 draws at full alpha, level 1 at a fifteenth of
            // it.
            g.setColour (style.ringingColour.withMultipliedAlpha ((float) level / (float) (ringingLevels - 1)));
            g.fillRectList (ringingLists[(size_t) level]);
        }

        return n > 0;
    }

    juce::Rectangle<int> ResonatorDisplay::ringingBounds (int left, int innerWidth, float bottom, float height) const noexcept
    {
        juce::Rectangle<int> bounds;

        // Unmerged bars give the same union as the merged columns, since each column keeps its
        // tallest bar.
        for (size_t i = 0; i < (size_t) count; ++i)
            if (ringing[i] > 0 && gains[i] * height > 0.0f)
                bounds = bounds.getUnion (barRectangle (i, left, innerWidth, bottom, height));

        return bounds;
    }
} // namespace nv::corvel
