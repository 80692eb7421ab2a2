/*
 * Lays out a message above two side-by-side buttons in proportions of the dialog's size. When one
 * row cannot hold the words, they shrink and wrap over more rows. rowsOf decides how many rows
 * text needs at a given font and width. The layout hook and the height hook both use it with the
 * same font, three quarters of the button height, so the height hook can name a size at which the
 * layout keeps the one-row word size. The label's own look-and-feel draws wrapped rows centred,
 * and clicking either button only notifies the listeners.
 */
#include "framework/gui/windows/ConfirmDialogComponent.h"

#include "framework/gui/widgets/Proportional.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

#include <cmath>

namespace skelda
{
    namespace
    {
        juce::TextLayout wrapped (const juce::String& text, const juce::Font& font, juce::Colour colour, float width)
        {
            juce::AttributedString words;
            words.setJustification (juce::Justification::horizontallyCentred);
            words.append (text, font, colour);
            juce::TextLayout layout;
            layout.createLayout (words, juce::jmax (1.0f, width));
            return layout;
        }

        /** One when the words fit a row, squeezed no further than JUCE's fitted text squeezes them. */
        int rowsOf (const juce::String& text, const juce::Font& font, float width)
        {
            if (font.getStringWidthFloat (text) * juce::Font::getDefaultMinimumHorizontalScaleFactor() < width)
                return 1;

            return juce::jmax (2, juce::roundToInt (ConfirmDialogComponent::wrappedHeight (text, font, width) / font.getHeight()));
        }

        /** The words' font under buttons `d` high. */
        juce::Font wordsFont (juce::Label& label, int d) { return label.getFont().withHeight (juce::jlimit (0.1f, 10000.0f, 0.75f * (float) d)); }

        float textWidth (juce::Label& label, int dialogWidth)
        {
            // For a 400-pixel dialog the margins are 8 on each side, leaving 384 less the label's
            // left and right border.
            return (float) (juce::jmax (0, dialogWidth - 2 * nearest (0.02 * dialogWidth)) - label.getBorderSize().getLeftAndRight());
        }
    } // namespace

    void ConfirmDialogComponent::SkeldaLookAndFeelMethods::layoutConfirmDialog (ConfirmDialogComponent& dialog, juce::Label& label,
                                                                                juce::TextButton& first, juce::TextButton& second)
    {
        const auto W = dialog.getWidth(), H = dialog.getHeight();
        const auto m = nearest (0.02 * W);
        const auto a = juce::jmax (0, W - 2 * m);
        const auto width = textWidth (label, W);

        // A row of words is three quarters of a button high. Each row past the first takes that much from the height
        // the one-row proportions share out, so a dialog not made taller shows its words smaller, but whole: in the
        // fewest rows that hold them at the size those rows leave.
        // Halves round to even, so a 130-pixel dialog gets 32-pixel buttons.
        int rows = 1;
        auto d = (int) std::nearbyint (0.25 * H);

        while (rowsOf (label.getText(), wordsFont (label, d), width) > rows)
            d = (int) std::nearbyint (H / (4.0 + 0.75 * rows++));

        label.setFont (wordsFont (label, d));
        // extra is how much taller the wrapped words are than one row, rounded up. The label grows
        // by it and the buttons move down by it.
        const auto extra = rows > 1 ? (int) std::ceil (wrappedHeight (label.getText(), label.getFont(), width) - label.getFont().getHeight()) : 0;
        const auto l = juce::jmax (0, (juce::jmax (0, juce::jmax (0, H - extra) - m)) / 3);
        label.setBounds (m, m, a, l + extra);

        // changeWidthToFitText makes each button d high and wide enough for its text.
        for (auto* b : { &first, &second })
            b->changeWidthToFitText (d);

        // For a 400 by 130 one-row dialog: m 8, a 384, d 32, l (130 - 8) / 3 = 40, gap 25 and y 80
        // - 16 = 64. Buttons 100 and 91 wide then start at x 192 - 108 = 84 and 84 + 100 + 25 =
        // 209.
        const auto g = (int) (0.067 * a);
        const auto y = 2 * l - d / 2 + extra;
        const auto x1 = (int) (0.5 * a) - nearest (0.5 * (first.getWidth() + g + second.getWidth()));
        first.setTopLeftPosition (x1, y);
        second.setTopLeftPosition (x1 + first.getWidth() + g, y);
    }

    int ConfirmDialogComponent::SkeldaLookAndFeelMethods::getConfirmDialogHeight (ConfirmDialogComponent& dialog, juce::Label& label, int oneRowHeight)
    {
        const auto d = (int) std::nearbyint (0.25 * oneRowHeight);
        const auto rows = rowsOf (label.getText(), wordsFont (label, d), textWidth (label, dialog.getWidth()));
        // This inverts the layout loop. A 130-pixel one-row height gives d 32, and two rows need
        // 32 * 4.75 = 152. At 152 the loop again lands on nearbyint(152 / 4.75) = 32.
        return rows == 1 ? oneRowHeight : juce::roundToInt (d * (4.0 + 0.75 * (rows - 1)));
    }

    float ConfirmDialogComponent::wrappedHeight (const juce::String& text, const juce::Font& font, float width)
    {
        return wrapped (text, font, {}, width).getHeight();
    }

    void ConfirmDialogComponent::WrappingLabelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
    {
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();

        // Words that fit one row are drawn the standard way. The rest get the background fill and
        // are drawn as the wrapped layout, centred vertically in the label's area.
        if (rowsOf (label.getText(), label.getFont(), area.getWidth()) == 1)
            return juce::LookAndFeel_V4::drawLabel (g, label);

        g.fillAll (label.findColour (juce::Label::backgroundColourId));
        const auto layout = wrapped (label.getText(), label.getFont(), label.findColour (juce::Label::textColourId), area.getWidth());
        layout.draw (g, area.withSizeKeepingCentre (area.getWidth(), layout.getHeight()));
    }

    ConfirmDialogComponent::ConfirmDialogComponent (const juce::String& message, const juce::String& firstText,
                                                    const juce::String& secondText)
    {
        label.setText (message, juce::dontSendNotification);
        label.setLookAndFeel (&labelLookAndFeel);
        label.setJustificationType (juce::Justification::centred);
        firstButton.setButtonText (firstText);
        secondButton.setButtonText (secondText);

        for (auto* c : std::initializer_list<juce::Component*> { &label, &firstButton, &secondButton })
            addAndMakeVisible (c);

        firstButton.addListener (this);
        secondButton.addListener (this);
        colourChanged();
    }

    ConfirmDialogComponent::~ConfirmDialogComponent()
    {
        label.setLookAndFeel (nullptr);
    }

    void ConfirmDialogComponent::paint (juce::Graphics& g)
    {
        g.fillAll (findColour (colourIds::confirmDialogBackground));
    }

    ConfirmDialogComponent::SkeldaLookAndFeelMethods& ConfirmDialogComponent::hooks()
    {
        // A dialog without the framework's look-and-feel is still laid out: the default hook is the framework's.
        static SkeldaLookAndFeelMethods fallback;
        auto* own = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel());
        return own != nullptr ? *own : fallback;
    }

    void ConfirmDialogComponent::resized()
    {
        hooks().layoutConfirmDialog (*this, label, firstButton, secondButton);
    }

    int ConfirmDialogComponent::getHeightToShowMessage (int oneRowHeight)
    {
        return hooks().getConfirmDialogHeight (*this, label, oneRowHeight);
    }

    void ConfirmDialogComponent::colourChanged()
    {
        // When neither the look-and-feel nor this dialog sets a background, opacity and the
        // label's text colour are left unchanged.
        if (! getLookAndFeel().isColourSpecified (colourIds::confirmDialogBackground) && ! isColourSpecified (colourIds::confirmDialogBackground))
            return;

        setOpaque (findColour (colourIds::confirmDialogBackground).isOpaque());
        label.setColour (juce::Label::textColourId, findColour (colourIds::confirmDialogText));
        repaint();
    }

    void ConfirmDialogComponent::lookAndFeelChanged()
    {
        colourChanged();
        // Both the colours and the layout hooks come from the look-and-feel, so a new one redoes
        // both.
        resized();
    }

    void ConfirmDialogComponent::buttonClicked (juce::Button* button)
    {
        // The first button reports cancelled and the second confirmed; the dialog stays open
        // either way.
        const bool cancelled = button == &firstButton;
        listeners.call ([this, cancelled] (Listener& l) { l.confirmDialogClosed (this, cancelled); });
    }
}
