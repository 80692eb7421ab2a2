/*
 * Pure size arithmetic for the editor. It picks an opening size, shrinks an oversized editor into
 * a display's user area at a fixed ratio, splits a height into header and footer bands, and
 * chooses the display a point belongs to. Each function computes its result from its arguments
 * alone, without touching any component.
 */
#include "framework/gui/editor/EditorSizeRules.h"

namespace skelda
{
    juce::Point<int> EditorSizeRules::initialSize (juce::Point<int> stored, juce::Point<int> preferred)
    {
        const auto pick = [] (int storedValue, int preferredValue, int fallback) {
            if (storedValue >= 1)
                return storedValue;

            return preferredValue >= 1 ? preferredValue : fallback;
        };

        return { pick (stored.x, preferred.x, fallbackWidth), pick (stored.y, preferred.y, fallbackHeight) };
    }

    EditorSizeRules::Fit EditorSizeRules::fitToDisplay (juce::Point<int> size, juce::Rectangle<int> userArea, double aspectRatio)
    {
        const auto w = userArea.getWidth(), h = userArea.getHeight();

        if (w < size.x)
            return { false, { w - 10, juce::roundToInt ((w - 10) / aspectRatio) } };

        if (h < size.y)
            return { false, { juce::roundToInt (aspectRatio * (h - 100)), h - 100 } };

        return { true, size };
    }

    int EditorSizeRules::headerHeight (int height)
    {
        return juce::jmin (static_cast<int> (40.0f * static_cast<float> (height) / 460.0f), height);
    }

    int EditorSizeRules::footerHeight (int height)
    {
        // The footer is capped at what the header leaves, so the two bands never exceed the
        // height. At 460 the bands are 40 and 20; at 920 they are 80 and 40.
        return juce::jmin (static_cast<int> (static_cast<float> (height) * 20.0f / 460.0f), height - headerHeight (height));
    }

    int EditorSizeRules::findDisplay (const juce::Array<juce::Rectangle<int>>& displayAreas, juce::Point<int> point)
    {
        for (int i = 0; i < displayAreas.size(); ++i)
            if (displayAreas.getReference (i).contains (point))
                return i;

        int nearest = -1;
        double best = 0.0;

        for (int i = 0; i < displayAreas.size(); ++i)
        {
            const auto d = displayAreas.getReference (i).getCentre().toDouble().getDistanceFrom (point.toDouble());

            if (nearest < 0 || d < best)
                nearest = i, best = d;
        }

        return nearest;
    }
}
