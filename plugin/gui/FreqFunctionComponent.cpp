/*
 * Writes a normalised x as whole hertz, the nearest equal-tempered note and a mark telling whether
 * the frequency lies above or below that note.
 */
#include "plugin/gui/FreqFunctionComponent.h"

#include <cmath>

namespace nv::corvel
{
    juce::String FreqFunctionComponent::getXValueText (float x)
    {
        static const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

        const auto range = getXRange();
        const auto xmin = (double) range.getStart(), xmax = (double) range.getEnd();
        // x is mapped logarithmically across the range: x = 0.5 over 20 to 20000 Hz gives about
        // 632 Hz.
        auto f = xmin * std::exp (std::log (xmax / xmin) * (double) x);
        f = juce::jlimit (juce::jmin (xmin, xmax), juce::jmax (xmin, xmax), f);
        const auto hz = juce::jlimit (20, 20000, juce::roundToInt (f));

        // This is the note number with A 440 as 69, using the natural log of 2 to get octaves. For
        // example, 440 Hz gives exactly 69, which is A4 and gets "-".
        const auto n = 12.0 * std::log ((double) hz / 440.0) / 0.6931472 + 69.0;
        const auto k = juce::roundToInt (n);
        const auto name = noteNames[((k % 12) + 12) % 12];
        const auto octave = (k - 12) / 12;

        return juce::String (hz) + " Hz (" + name + juce::String (octave) + (n > (double) k ? "+" : "-") + ")";
    }
} // namespace nv::corvel
