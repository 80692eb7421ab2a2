/*
 * A strip with a name editor and create and cancel buttons that hands the typed name to the owning
 * SavePresetComponent's createBank, or asks it to closeCreateBankPanel. The create button stays
 * disabled while the editor is empty, and the return key goes through the same click path, so an
 * empty name is never passed on. The dialog is held by weak reference, so clicks that arrive after
 * it is gone do nothing.
 */
#include "framework/gui/presets/CreateBankComponent.h"

#include "framework/gui/presets/SavePresetComponent.h"

namespace skelda
{
    CreateBankComponent::CreateBankComponent (SavePresetComponent& d)
        : dialog (&d)
    {
        setName ("createBankPanel");
        nameEditor.setName ("bankNameEditor");
        createButton.setName ("createBankButton");
        cancelButton.setName ("createBankCancelButton");
        createButton.setButtonText (TRANS ("create bank"));
        cancelButton.setButtonText (TRANS ("cancel"));
        // Starts disabled because the editor starts empty; textEditorTextChanged enables it once
        // text is typed.
        createButton.setEnabled (false);

        for (auto* c : std::initializer_list<juce::Component*> { &nameEditor, &createButton, &cancelButton })
            addAndMakeVisible (c);

        nameEditor.addListener (this);
        createButton.addListener (this);
        cancelButton.addListener (this);
    }

    CreateBankComponent::~CreateBankComponent() = default;

    void CreateBankComponent::paint (juce::Graphics& g)
    {
        const auto id = SavePresetComponent::backgroundColourId;
        // The dialog's background colour is used only when this panel or its look-and-feel sets
        // it, else a fixed dark grey; the fill is brightened so the panel stands apart, and the
        // top line in a contrasting tone marks its edge.
        const auto background = isColourSpecified (id) || getLookAndFeel().isColourSpecified (id) ? findColour (id) : juce::Colour (0xff1e1e1e);
        g.fillAll (background.brighter (0.15f));
        g.setColour (background.contrasting (0.3f));
        g.drawHorizontalLine (0, 0.0f, (float) getWidth());
    }

    void CreateBankComponent::resized()
    {
        const auto h = getHeight(), w = getWidth();
        // Example with h = 40: bh = 27, g = 5, v = (40 - 27) / 2 = 6, so rowHeight = 40 - 12 = 28,
        // one pixel more than bh because the halving rounds down.
        const auto bh = juce::roundToInt (0.685 * h);
        const auto g = juce::roundToInt (0.13 * h);
        const auto v = (h - bh) / 2;
        const auto rowHeight = h - 2 * v;

        // Laid out right to left: cancel against the right margin, create to its left, and the
        // editor takes what is left; each width is capped by the remaining space, so narrow panels
        // shrink the controls to zero rather than to negative widths.
        auto right = w - g;
        const auto cancelWidth = juce::jmin (cancelButton.getBestWidthForHeight (bh), juce::jmax (0, w - 2 * g));
        cancelButton.setBounds (right - cancelWidth, v, cancelWidth, rowHeight);
        right -= cancelWidth + g;

        const auto createWidth = juce::jmin (createButton.getBestWidthForHeight (bh), juce::jmax (0, right - g));
        createButton.setBounds (right - createWidth, v, createWidth, rowHeight);
        right -= createWidth + g;

        nameEditor.setBounds (g, v, juce::jmax (0, right - g), rowHeight);
        const auto font = nameEditor.getFont().withHeight (juce::jlimit (0.1f, 10000.0f, 0.9f * (float) rowHeight));
        nameEditor.setFont (font);
        // The font follows the row at 90% of its height; applyFontToAllText restyles text already
        // typed, which setFont alone leaves unchanged.
        nameEditor.applyFontToAllText (font);
    }

    void CreateBankComponent::buttonClicked (juce::Button* button)
    {
        // The weak reference reads null once the dialog has been deleted, so a late click is
        // ignored.
        if (dialog == nullptr)
            return;

        if (button == &createButton)
            dialog->createBank (nameEditor.getText());
        else if (button == &cancelButton)
            dialog->closeCreateBankPanel();
    }

    void CreateBankComponent::textEditorTextChanged (juce::TextEditor&)
    {
        createButton.setEnabled (nameEditor.getText().isNotEmpty());
    }

    void CreateBankComponent::textEditorReturnKeyPressed (juce::TextEditor&)
    {
        // Return submits only when create is enabled, so an empty name never reaches createBank.
        if (createButton.isEnabled())
            buttonClicked (&createButton);
    }
}
