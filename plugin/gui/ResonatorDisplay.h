#pragma once

#include "dsp/CorvelSpectrumBuilder.h"

#include <juce_graphics/juce_graphics.h>

namespace nv::corvel
{
    /** What the curve views draw behind their curves: one bar per resonator, its height the gain, its colour the decay
        time relative to the master decay, brightened by how strongly it rings. Keeps the last shown values so that a new
        spectrum or a new ringing measure repaints only when the bars change; its bar lists are reused between paints. */
    class ResonatorDisplay
    {
    public:
        static constexpr int maxSlots = nv::corvel::Spectrum::maxSlots;
        static constexpr int colourCount = 256, ringingLevels = 16;
        /** Ringing more than this many dB below a slot's full share shows nothing. */
        static constexpr float ringingRangeDb = 60.0f;

        ResonatorDisplay();

        /** True when the bars look different afterwards. */
        bool setSpectrum (const nv::corvel::Spectrum&);
        /** Per-slot ringing amplitudes (linear, as each slot adds to the output); true when the bars look different. */
        bool setRinging (const float* amplitudes, int count);
        bool clearRinging();

        static int colourIndexFor (float decaySeconds, float masterDecaySeconds) noexcept;
        /** 0 (silent) to ringingLevels - 1, on a logarithmic scale, from a slot's amplitude among `count` slots. A slot's
            full share is 1 / sqrt (count): all slots ringing at it make about a full-scale output. */
        static int ringingLevelFor (float amplitude, int count) noexcept;

        int getCount() const noexcept { return count; }
        float getNormalisedFrequency (int slot) const noexcept { return frequencies[(size_t) slot]; }
        float getGain (int slot) const noexcept { return gains[(size_t) slot]; }
        int getColourIndex (int slot) const noexcept { return colourIndices[(size_t) slot]; }
        int getRingingLevel (int slot) const noexcept { return ringing[(size_t) slot]; }

        /** Entry k is the gradient's colour at k / 255. */
        void setColours (juce::Colour shortDecay, juce::Colour longDecay);
        juce::Colour getColour (int index) const noexcept { return colours[(size_t) index]; }

        struct Style
        {
            bool dimmed = false, darkTheme = true;
            juce::Colour ringingColour;
        };

        /** Bars over the plot whose first column is `left`, `innerWidth` wide, standing on `bottom`, at most `height` tall. */
        void paintBars (juce::Graphics&, int left, int innerWidth, float bottom, float height, const Style&);
        /** The glow over the same bars; false when nothing rings. */
        bool paintRinging (juce::Graphics&, int left, int innerWidth, float bottom, float height, const Style&);
        /** The smallest area holding every glowing bar as paintRinging draws it; empty when nothing rings. */
        juce::Rectangle<int> ringingBounds (int left, int innerWidth, float bottom, float height) const noexcept;

    private:
        juce::Rectangle<int> barRectangle (size_t slot, int left, int innerWidth, float bottom, float height) const noexcept;

        struct BarEntry
        {
            int list, x, top;
        };
        template <size_t lists>
        void addColumns (int n, std::array<juce::RectangleList<int>, lists>& into, int base);

        int count = 0;
        std::array<float, maxSlots> frequencies {}, gains {};
        std::array<juce::uint8, maxSlots> colourIndices {}, ringing {};
        std::array<juce::Colour, colourCount> colours;

        std::array<juce::RectangleList<int>, colourCount> barLists;
        std::array<juce::RectangleList<int>, ringingLevels> ringingLists;
        juce::Array<int> usedColours;
        std::array<BarEntry, maxSlots> entries;
    };
} // namespace nv::corvel
