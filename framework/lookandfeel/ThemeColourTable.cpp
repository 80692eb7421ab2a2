/*
 * Builds, on first use, a fixed list of colour ids that each carry a light and a dark ARGB value,
 * and looks a colour up by id and theme. The list mixes the framework's own ids with JUCE widget
 * colour ids. getColour scans it in order, so the first entry for an id wins.
 */
#include "framework/lookandfeel/ThemeColourTable.h"

#include "framework/lookandfeel/SkeldaColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    namespace
    {
        // Turns a JUCE colour into the 0xAARRGGBB form the entries store, so named and derived
        // colours can sit beside literal values.
        juce::uint32 argb (juce::Colour c) { return c.getARGB(); }

        std::vector<ThemeColourTable::Entry> makeEntries()
        {
            namespace ids = colourIds;
            using juce::PopupMenu, juce::TextButton, juce::Slider, juce::Label, juce::ToggleButton, juce::ComboBox;

            // Every entry that uses these two values changes together when they change, in both
            // themes.
            const juce::uint32 lightAccent = 0xffce7d00, darkAccent = 0xffb88d00;

            // Each entry lists the id, then the light value, then the dark value, in Entry's field
            // order; swapping the two columns swaps the themes.
            return {
                { ids::functionBackground, 0xffdddddd, 0xff000000 },
                { ids::functionCurve, 0xff7e3632, 0xff7e3632 },
                { ids::functionPoint, lightAccent, darkAccent },
                { ids::functionSelectedPoint, lightAccent, darkAccent },
                { ids::functionBubbleBackground, argb (juce::Colours::white.withAlpha ((juce::uint8) 0x80)), argb (juce::Colours::black.withAlpha ((juce::uint8) 0x80)) },
                { ids::functionBubbleText, argb (juce::Colours::black), argb (juce::Colours::lightgrey.darker (0.1f)) },
                { ids::mainBackground, 0xffdddddd, 0xff111111 },
                { ids::mainShortDecay, 0xff007800, 0xff007800 },
                { ids::mainLongDecay, 0xff007dff, 0xff007dff },
                // Ringing bars glow towards a warm colour that neither decay colour nor the background has.
                { ids::mainRinging, 0xffff5a00, 0xffffd84a },
                { ids::axisText, 0xff4a4a4a, 0xff666666 },
                { ids::tickBoxOuter, 0xffdddddd, 0xff111111 },
                { ids::track, 0xff5a5a5a, 0xff444444 },
                { ids::trackSecond, 0xff898989, 0xff303030 },
                { ids::fill, lightAccent, darkAccent },
                { ids::frozenFill, 0xff0088ee, 0xff0088ee },
                { ids::headerBackground, lightAccent, darkAccent },
                { ids::resizer, 0xffd2d2d2, 0xff000000 },
                { PopupMenu::backgroundColourId, 0xffe6e6e6, 0xff191919 },
                { PopupMenu::highlightedBackgroundColourId, 0xffe6e6e6, 0xff191919 },
                { PopupMenu::textColourId, 0xff222222, 0xffaeaeae },
                { PopupMenu::headerTextColourId, 0xff595959, 0xff8a8a8a },
                { PopupMenu::highlightedTextColourId, lightAccent, darkAccent },
                { TextButton::textColourOnId, lightAccent, darkAccent },
                { TextButton::textColourOffId, 0xff1a1a1a, 0xffececec },
                { Slider::textBoxHighlightColourId, 0xff808080, 0xff808080 },
                { ids::filledPathButtonOn, lightAccent, darkAccent },
                { ids::filledPathButtonOff, 0xff5a5a5a, 0xff444444 },
                { ids::filledPathButtonOffOver, 0xff808080, 0xff808080 },

                // Beyond the fixed rows: text and panel colours that must follow the page's brightness to stay legible.
                { ids::accentExtra, lightAccent, darkAccent },
                { ids::barLine, 0xffb4b4b4, 0xff2a2a2a },
                { ids::footerIcon, 0xff5a5a5a, 0xff8a8a8a },
                { ids::footerIconOver, lightAccent, darkAccent },
                { ids::footerButtonText, 0xff1a1a1a, 0xffaeaeae },
                { ids::tooltipBackground, 0x00000000, 0x00000000 },
                { ids::tooltipText, 0xff2a2a2a, 0xffaeaeae },
                { ids::tooltipBoldText, 0xff7e3632, darkAccent },
                { ids::displayTextBackground, 0xffeeeeee, 0xff1a1a1a },
                { ids::displayText, 0xff222222, 0xffc8c8c8 },
                { ids::panelBackground, 0xffe6e6e6, 0xff1a1a1a },
                { ids::midiLearnLabelText, 0xff222222, 0xffd0d0d0 },
                { Label::textColourId, 0xff222222, 0xffc8c8c8 },
                { Slider::textBoxTextColourId, 0xff222222, 0xffc8c8c8 },
                { Slider::thumbColourId, 0xff4a4a4a, 0xffe0e0e0 },
                { ToggleButton::textColourId, 0xff222222, 0xffc8c8c8 },
                { ComboBox::textColourId, 0xff222222, 0xffc8c8c8 },
                { ComboBox::backgroundColourId, 0xffe6e6e6, 0xff191919 }
            };
        }
    } // namespace

    const std::vector<ThemeColourTable::Entry>& ThemeColourTable::getEntries()
    {
        // A function-local static is built once, on the first call, with thread-safe
        // initialisation, and lives until the program ends; every caller gets a reference to that
        // same vector.
        static const auto entries = makeEntries();
        return entries;
    }

    // A linear search on every call, with no cache or index.
    juce::Colour ThemeColourTable::getColour (int colourId, int themeIndex)
    {
        for (const auto& e : getEntries())
            if (e.colourId == colourId)
                return juce::Colour (themeIndex == light ? e.light : e.dark);

        // An id with no entry gives fully transparent black rather than failing, which callers
        // cannot tell apart from an entry whose value is 0x00000000, like tooltipBackground.
        return juce::Colours::transparentBlack;
    }
} // namespace skelda
