/*
 * Builds the about box as a stack of centred, click-through labels over a flat fill. layout()
 * computes every rectangle from the box's size alone, so resized() only applies the rectangles and
 * then narrows the link to its text. Only the link label takes clicks, and it passes them to the
 * box's mouseDown, which opens the site for the link and hides the box on any click. Text colours
 * come from the background in applyColours, which runs at construction and again on colourChanged.
 */
#include "plugin/gui/AboutComponent.h"

namespace nv::corvel
{
    namespace
    {
        // The title and the link use this fixed accent in every theme; every other label takes a
        // contrast colour derived from the background.
        const juce::Colour accent { 0xffce7d00 };
    }

    AboutComponent::AboutComponent (const juce::String& versionText)
    {
        setName ("aboutBox");
        // The member look-and-feel is set here and cleared in the destructor, so no label keeps
        // pointing at it after it is destroyed.
        setLookAndFeel (&lookAndFeel);

        title.setText ("CORVEL", juce::dontSendNotification);
        version.setText (versionText, juce::dontSendNotification);
        role.setText (TRANS ("Design / DSP / GUI"), juce::dontSendNotification);
        // CorvelLookAndFeel::getLabelFont reads this property and picks the bold face for the role
        // line.
        role.getProperties().set ("bold", true);
        name.setText ("Nuvara", juce::dontSendNotification);
        legal.setText (juce::CharPointer_UTF8 ("\xc2\xa9 2026 Nuvara \xc2\xb7 GPL-3.0 \xc2\xb7 Fonts: OFL 1.1"), juce::dontSendNotification);
        link.setText ("nuvara.audio", juce::dontSendNotification);

        const std::pair<juce::Label*, const char*> labels[] = {
            { &title, "aboutTitle" },
            { &version, "aboutVersion" },
            { &role, "aboutRole" },
            { &name, "aboutName" },
            { &legal, "aboutLegal" },
            { &link, "aboutLink" },
            { &bottom, "aboutBottomLine" },
        };

        for (const auto& [label, id] : labels)
        {
            label->setName (id);
            label->setJustificationType (juce::Justification::centred);
            label->setInterceptsMouseClicks (false, false);
            // A scale of 1 forbids horizontal squeezing, so text that is too long for its label is
            // cut rather than compressed.
            label->setMinimumHorizontalScale (1.0f);
            addAndMakeVisible (label);
        }

        // Legal and bottom share one rectangle (see layout), so their opposite corner
        // justifications keep the two texts apart.
        legal.setJustificationType (juce::Justification::bottomRight);
        bottom.setJustificationType (juce::Justification::bottomLeft);

        // The link alone takes clicks, and hands them to the box, which opens the site and hides.
        link.setInterceptsMouseClicks (true, false);
        link.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // With false, the box gets the link's own mouse events but not those of the link's
        // children; the listener is removed again in the destructor.
        link.addMouseListener (this, false);

        applyColours();
        // The box starts hidden; the editor's showAbout brings it to the front and shows it.
        setVisible (false);
    }

    AboutComponent::~AboutComponent()
    {
        link.removeMouseListener (this);
        setLookAndFeel (nullptr);
    }

    AboutComponent::Layout AboutComponent::layout (int width, int height)
    {
        // Worked example for a 500-pixel-high box: d = 15, h = 470, and the row units are r7 = 32,
        // r4 = 18 and r8 = 37.
        const auto d = (int) (0.03 * height);
        const auto w = juce::jmax (0, width - 2 * d);
        const auto h = juce::jmax (0, height - 2 * d);
        const auto r7 = (int) (0.07 * h), r4 = (int) (0.04 * h), r8 = (int) (0.08 * h);

        Layout l;
        // With h = 470 the bottom strip is 18 high at y = 15 + 470 - 18 = 467. The min keeps the
        // strip inside a box too small for it.
        const auto bottomHeight = juce::jmin (r4, h);
        l.bottom = { d, d + h - bottomHeight, w, bottomHeight };
        l.legal = l.bottom;

        auto y = d;
        auto rest = h - bottomHeight;
        // Each row takes what it asks for, capped by the height left above the bottom strip. Once
        // that height runs out, later rows get zero height at the current y instead of spilling
        // over the bottom lines.
        const auto row = [&] (int wanted) {
            const juce::Rectangle<int> r (d, y, w, juce::jmin (wanted, rest));
            y += r.getHeight();
            rest -= r.getHeight();
            return r;
        };

        // This blank row, 74 pixels high in the example, leaves the top margin above the title.
        row (2 * r8);
        l.title = row (3 * r8);
        // The version tucks under the title's capitals.
        y -= r8 / 3;
        // Giving the overlap back to the budget keeps rest equal to the space left between y and
        // the bottom strip.
        rest += r8 / 3;
        l.version = row (r7);
        row (r8 / 3);
        l.role = row (r4);
        l.name = row (r4);
        row (r8 / 2);
        l.linkRow = row (r7);
        return l;
    }

    void AboutComponent::resized()
    {
        const auto l = layout (getWidth(), getHeight());
        title.setBounds (l.title);
        version.setBounds (l.version);
        role.setBounds (l.role);
        name.setBounds (l.name);
        legal.setBounds (l.legal);
        bottom.setBounds (l.bottom);

        link.setBounds (l.linkRow);
        // The label first gets its final height, because getLabelFont sizes the font from the
        // label's height; only then is the text measured.
        const auto textWidth = std::ceil (lookAndFeel.getLabelFont (link).getStringWidthFloat (link.getText()));
        // The clickable area is 30% wider than the text and centred in the row: text 100 pixels
        // wide gives a link 130 wide.
        link.setBounds (l.linkRow.withSizeKeepingCentre (juce::roundToInt (1.3f * textWidth), l.linkRow.getHeight()));
    }

    void AboutComponent::paint (juce::Graphics& g)
    {
        g.fillAll (background);
    }

    void AboutComponent::mouseDown (const juce::MouseEvent& e)
    {
        // openLink is a std::function that can be replaced, or left empty, so it is checked before
        // the call.
        if (e.eventComponent == &link && openLink)
            openLink (juce::URL (siteAddress));

        // Any click hides the box, whether it lands on the link or on the box itself.
        setVisible (false);
    }

    void AboutComponent::colourChanged()
    {
        applyColours();
    }

    void AboutComponent::applyColours()
    {
        // contrasting(0.75f) moves strongly away from the background's brightness, which gives
        // light text on the default dark fill.
        const auto text = background.contrasting (0.75f);

        for (auto* label : getLabels())
            label->setColour (juce::Label::textColourId, label == &title || label == &link ? accent : text);

        repaint();
    }
} // namespace nv::corvel
