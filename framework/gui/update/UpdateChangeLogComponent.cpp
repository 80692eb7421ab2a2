/*
 * Draws a dimmed veil over its area and a centred panel with a title, a change-log text view and
 * download and close buttons, starting hidden. Layout and fonts scale from the panel size in
 * resized. Panel and text colours come from its own colour ids when set on it or its
 * look-and-feel, with fallbacks, and are refreshed on colour and look-and-feel changes. A button
 * click may open the product URL through openPage and then tells every listener which button was
 * pressed; the component does not hide itself.
 */
#include "framework/gui/update/UpdateChangeLogComponent.h"

#include "framework/lookandfeel/Legibility.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

namespace skelda
{
    namespace
    {
        bool hasColour (const juce::Component& c, int id)
        {
            // True when the id is set on the component or provided by its look-and-feel.
            return c.isColourSpecified (id) || c.getLookAndFeel().isColourSpecified (id);
        }
    }

    UpdateChangeLogComponent::UpdateChangeLogComponent()
    {
        setName ("changeLogOverlay");
        title.setName ("changeLogTitle");
        title.setText (TRANS ("A new version is available") + ":", juce::dontSendNotification);
        title.setJustificationType (juce::Justification::centredLeft);
        title.setInterceptsMouseClicks (false, false);
        downloadButton.setName ("changeLogDownloadButton");
        downloadButton.setButtonText (TRANS ("proceed to download page"));
        closeButton.setName ("changeLogCloseButton");
        closeButton.setButtonText (TRANS ("close"));
        textView.setName ("changeLogText");

        for (auto* c : std::initializer_list<juce::Component*> { &title, &downloadButton, &closeButton, &textView })
            addAndMakeVisible (c);

        downloadButton.addListener (this);
        closeButton.addListener (this);
        // Hidden until a caller shows it.
        setVisible (false);
        updateTextColours();
    }

    UpdateChangeLogComponent::~UpdateChangeLogComponent()
    {
        downloadButton.removeListener (this);
        closeButton.removeListener (this);
    }

    void UpdateChangeLogComponent::setChangeLog (const juce::String& text)
    {
        textView.setText (text);
    }

    juce::Rectangle<int> UpdateChangeLogComponent::getPanelBounds() const
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        // 5 % side margins, starting 30 % down, 40 % tall, e.g. 800 by 600 gives 40, 180, 720 by
        // 240.
        return juce::Rectangle<float> (0.05f * w, 0.3f * h, 0.9f * w, 0.4f * h).toNearestInt();
    }

    juce::Colour UpdateChangeLogComponent::getPanelColour() const
    {
        // Falls back to the shared panel background when no panel colour is specified.
        return findColour (hasColour (*this, panelColourId) ? (int) panelColourId : (int) colourIds::panelBackground);
    }

    void UpdateChangeLogComponent::paint (juce::Graphics& g)
    {
        const auto veil = hasColour (*this, veilColourId) ? findColour (veilColourId) : juce::Colours::black;
        // The veil is drawn at alpha 0x66 whatever its own alpha.
        g.fillAll (veil.withAlpha ((juce::uint8) 0x66));

        const auto panel = getPanelBounds().toFloat();
        g.setColour (getPanelColour());
        g.fillRoundedRectangle (panel, 0.02f * panel.getHeight());
    }

    void UpdateChangeLogComponent::resized()
    {
        const auto panel = getPanelBounds().toFloat();
        // Margin is 5 % of the smaller side, e.g. a 720 by 240 panel gives 12, an inner area of
        // 696 by 216 and row height r of about 25.9.
        const auto m = juce::jmin (0.05f * panel.getWidth(), 0.05f * panel.getHeight());
        auto inner = panel.reduced (m);
        const auto r = juce::jmin (0.12f * inner.getHeight(), inner.getHeight());

        title.setBounds (inner.removeFromTop (r).toNearestInt());
        // Title font is 60 % of the row height, clamped to 0.1 to 10000.
        title.setFont (juce::Font (juce::jlimit (0.1f, 10000.0f, r * 0.6f), juce::Font::bold));
        inner.removeFromTop (r / 3.0f);

        auto row = inner.removeFromBottom (juce::jmin (r, inner.getHeight()));
        const auto rowHeight = juce::roundToInt (r);
        // Close sits at the far right at its best width, with a gap of one row height before
        // download.
        closeButton.setBounds (row.removeFromRight ((float) closeButton.getBestWidthForHeight (rowHeight)).toNearestInt());
        row.removeFromRight (r);
        downloadButton.setBounds (row.removeFromRight ((float) downloadButton.getBestWidthForHeight (rowHeight)).toNearestInt());

        inner.removeFromBottom (r / 3.0f);
        textView.setBounds (inner.toNearestInt());
        // Text height is whatever legibility::textHeight gives for half the row height, capped at
        // 10000, applied to existing text as well.
        const juce::Font font (juce::jmin (10000.0f, legibility::textHeight (r / 2.0f)));
        textView.getTextEditor().setFont (font);
        textView.getTextEditor().applyFontToAllText (font);
    }

    void UpdateChangeLogComponent::updateTextColours()
    {
        const auto panel = getPanelColour();
        const auto text = panel.contrasting (0.85f);
        // The text background is slightly darker than a bright panel and slightly brighter than a
        // dark one, so it stays distinct; the text contrasts with the panel.
        textView.setColour (colourIds::displayTextBackground, panel.getPerceivedBrightness() > 0.5f ? panel.darker (0.08f) : panel.brighter (0.12f));
        textView.setColour (colourIds::displayText, text);
        title.setColour (juce::Label::textColourId, text);
        repaint();
    }

    void UpdateChangeLogComponent::buttonClicked (juce::Button* b)
    {
        const bool download = b == &downloadButton;

        // Opens nothing when the URL is empty or openPage is unset; the listeners are still told.
        if (download && ! productURL.isEmpty() && openPage)
            openPage (productURL);

        // Exactly one of the two flags is true, depending on which button was pressed.
        listeners.call ([&] (Listener& l) { l.changeLogClosed (this, download, ! download); });
    }
} // namespace skelda
