#include "framework/gui/windows/ConfirmDialogComponent.h"

#include "framework/gui/widgets/Proportional.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

#include <cmath>

namespace skelda
{
    void ConfirmDialogComponent::SkeldaLookAndFeelMethods::layoutConfirmDialog (ConfirmDialogComponent& dialog, juce::Label& label,
                                                                                juce::TextButton& first, juce::TextButton& second)
    {
        const auto W = dialog.getWidth(), H = dialog.getHeight();
        const auto m = nearest (0.02 * W);
        const auto a = juce::jmax (0, W - 2 * m);
        const auto l = juce::jmax (0, (juce::jmax (0, juce::jmax (0, H) - m)) / 3);
        label.setBounds (m, m, a, l);

        // Halves round to even, so a 130-pixel dialog gets 32-pixel buttons.
        const auto d = (int) std::nearbyint (0.25 * H);
        label.setFont (label.getFont().withHeight (juce::jlimit (0.1f, 10000.0f, 0.75f * (float) d)));

        for (auto* b : { &first, &second })
            b->changeWidthToFitText (d);

        const auto g = (int) (0.067 * a);
        const auto y = 2 * l - d / 2;
        const auto x1 = (int) (0.5 * a) - nearest (0.5 * (first.getWidth() + g + second.getWidth()));
        first.setTopLeftPosition (x1, y);
        second.setTopLeftPosition (x1 + first.getWidth() + g, y);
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

    void ConfirmDialogComponent::resized()
    {
        // A dialog without the framework's look-and-feel is still laid out: the default hook is the framework's.
        static SkeldaLookAndFeelMethods fallback;
        auto* hooks = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel());
        (hooks != nullptr ? hooks : &fallback)->layoutConfirmDialog (*this, label, firstButton, secondButton);
    }

    void ConfirmDialogComponent::colourChanged()
    {
        if (! getLookAndFeel().isColourSpecified (colourIds::confirmDialogBackground) && ! isColourSpecified (colourIds::confirmDialogBackground))
            return;

        setOpaque (findColour (colourIds::confirmDialogBackground).isOpaque());
        label.setColour (juce::Label::textColourId, findColour (colourIds::confirmDialogText));
        repaint();
    }

    void ConfirmDialogComponent::lookAndFeelChanged()
    {
        colourChanged();
        resized();
    }

    void ConfirmDialogComponent::buttonClicked (juce::Button* button)
    {
        const bool cancelled = button == &firstButton;
        listeners.call ([this, cancelled] (Listener& l) { l.confirmDialogClosed (this, cancelled); });
    }
}
