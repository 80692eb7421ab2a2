/*
 * Keeps a button's path and hands its drawing to the look-and-feel. setPath stores a new path and
 * repaints, and paintButton calls drawFilledPathButton only when the current look-and-feel
 * implements that hook; under any other look-and-feel nothing is painted.
 */
#include "framework/lookandfeel/FilledPathButton.h"

namespace skelda
{
    FilledPathButton::FilledPathButton (const juce::String& name, const juce::Path& p)
        : juce::Button (name), path (p)
    {
    }

    void FilledPathButton::setPath (const juce::Path& newPath)
    {
        path = newPath;
        repaint();
    }

    void FilledPathButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        if (auto* methods = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel()))
            methods->drawFilledPathButton (g, *this, highlighted, down);
    }
} // namespace skelda
