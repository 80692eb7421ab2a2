/*
 * Builds folder pictures as paths in a unit square and draws them scaled into any rectangle. draw
 * fits the square into the area, keeping its proportions, fills the body, then fills the style's
 * mark over it with the same transform.
 */
#include "framework/lookandfeel/FolderIcons.h"

namespace skelda
{
    juce::Path FolderIcons::getBody()
    {
        juce::Path p;
        p.startNewSubPath (0.05f, 0.2f);
        p.lineTo (0.38f, 0.2f);
        p.lineTo (0.46f, 0.3f);
        p.lineTo (0.95f, 0.3f);
        p.lineTo (0.95f, 0.85f);
        p.lineTo (0.05f, 0.85f);
        p.closeSubPath();
        return p;
    }

    juce::Path FolderIcons::getMark (int style)
    {
        juce::Path p;

        // Out-of-range styles are clamped, so -1 draws the plain folder and 9 draws the style-3
        // mark; style 0 reaches default and returns an empty path.
        switch (juce::jlimit (0, numStyles - 1, style))
        {
            case 1: // user's folder: head and shoulders
                p.addEllipse (0.43f, 0.39f, 0.14f, 0.14f);
                p.addRoundedRectangle (0.36f, 0.56f, 0.28f, 0.18f, 0.06f);
                break;
            case 2: // factory folder: a star
                p.addStar ({ 0.5f, 0.57f }, 5, 0.07f, 0.17f);
                break;
            case 3: // designers' folder: a pen nib
                p.addTriangle (0.5f, 0.38f, 0.62f, 0.62f, 0.38f, 0.62f);
                p.addRectangle (0.44f, 0.64f, 0.12f, 0.1f);
                break;
            default:
                break;
        }

        return p;
    }

    void FolderIcons::draw (juce::Graphics& g, int style, juce::Rectangle<float> area, juce::Colour body, juce::Colour mark)
    {
        // Centred placement scales the unit square uniformly, so in a 40 x 20 area the folder is
        // 20 x 20 and centred across.
        const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit ({ 0.0f, 0.0f, 1.0f, 1.0f }, area);

        g.setColour (body);
        g.fillPath (getBody(), fit);

        g.setColour (mark);
        g.fillPath (getMark (style), fit);
    }
} // namespace skelda
