/*
 * Shows a preset's name, bank, author and description in four rows of caption and read-only
 * editor. showPreset stores the file and schedules an async update, whose handler reads it through
 * readInfo and fills the editors, with placeholders showing where a field is empty. Drawing and
 * layout go to the current look-and-feel when it implements SkeldaLookAndFeelMethods, else to a
 * shared default instance, and a look-and-feel change reapplies placeholders, layout and painting.
 */
#include "framework/gui/presets/PresetInfoComponent.h"

#include "framework/lookandfeel/ColourFallbacks.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

namespace skelda
{
    namespace
    {
        juce::Colour panelColour (const juce::Component& panel) { return colourOr (panel, colourIds::panelBackground, defaultPanelBackground); }
    } // namespace

    void PresetInfoComponent::SkeldaLookAndFeelMethods::drawPresetInfoBackground (juce::Graphics& g, PresetInfoComponent& panel)
    {
        const auto base = panelColour (panel);
        const auto lineThickness = 1.0f;
        const auto area = panel.getLocalBounds().toFloat();
        // The fill is a shade darker than the base and the outline darker still; the outline is
        // inset by half its thickness so the 1-pixel stroke lies wholly inside the bounds instead
        // of half clipped.
        g.setColour (base.darker (0.04f));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (base.darker (0.185f));
        g.drawRoundedRectangle (area.reduced (0.5f * lineThickness), 4.0f, lineThickness);
    }

    void PresetInfoComponent::SkeldaLookAndFeelMethods::layoutPresetInfoComponent (PresetInfoComponent& panel, juce::Label* const* captions, juce::TextEditor* const* fields)
    {
        // Example for a 300 x 200 panel: area is 292 x 192, lineHeight = min(22, 48) = 22,
        // captionWidth = min(110, 73) = 73; name, bank and author take 22-pixel rows and the
        // description gets the remaining 126 pixels.
        auto area = panel.getLocalBounds().reduced (4);
        const auto lineHeight = juce::jlimit (1, 22, area.getHeight() / 4);
        const auto captionWidth = juce::jlimit (1, 110, area.getWidth() / 4);

        for (int i = 0; i < numFields; ++i)
        {
            // The description takes all remaining area, which works because descriptionField is
            // the last field before numFields; its caption is still cut to one line's height.
            auto line = i == descriptionField ? area : area.removeFromTop (lineHeight);
            captions[i]->setBounds (line.removeFromLeft (captionWidth).withHeight (lineHeight));
            fields[i]->setBounds (line);
            captions[i]->setFont (captions[i]->getFont().withHeight (0.7f * (float) lineHeight));
            // Fonts are 70% of the line height, reapplied on every layout so they follow resizing;
            // applyFontToAllText also restyles the text already shown.
            fields[i]->applyFontToAllText (fields[i]->getFont().withHeight (0.7f * (float) lineHeight));
        }
    }

    PresetInfoComponent::Info PresetInfoComponent::readInfo (const juce::File& file)
    {
        Info info;

        // A default juce::File means no preset: every field stays empty so the placeholders show.
        if (file == juce::File())
            return info;

        // Name and bank come from the path alone, so they show even when the file is not readable
        // XML.
        info.name = file.getFileNameWithoutExtension();
        info.bank = file.getParentDirectory().getFileName();

        if (const auto xml = juce::XmlDocument::parse (file))
        {
            const auto* first = xml->getFirstChildElement();
            // Prefers the root element's attribute; when that is empty, falls back to the first
            // child element's, or to an empty string when there is no child. Example: a root
            // without author whose first child has author="X" gives "X".
            const auto attributeOrFirstChilds = [&] (const char* name) {
                if (const auto own = xml->getStringAttribute (name); own.isNotEmpty())
                    return own;

                return first != nullptr ? first->getStringAttribute (name) : juce::String();
            };

            info.author = attributeOrFirstChilds ("author");
            info.description = attributeOrFirstChilds ("description");
        }

        return info;
    }

    PresetInfoComponent::PresetInfoComponent()
    {
        const char* captionTexts[] = { NEEDS_TRANS ("Name"), NEEDS_TRANS ("Bank"), NEEDS_TRANS ("Author"), NEEDS_TRANS ("Description") };
        const char* fieldNames[] = { "presetInfoName", "presetInfoBank", "presetInfoAuthor", "presetInfoDescription" };

        for (size_t i = 0; i < (size_t) numFields; ++i)
        {
            captions[i] = std::make_unique<juce::Label> (juce::String(), TRANS (captionTexts[i]) + ":");
            captions[i]->setJustificationType (juce::Justification::topLeft);
            addAndMakeVisible (*captions[i]);

            fields[i] = std::make_unique<juce::TextEditor> (fieldNames[i]);
            fields[i]->setReadOnly (true);
            fields[i]->setCaretVisible (false);
            // Only the description wraps and scrolls; the other fields are single lines.
            fields[i]->setMultiLine (i == (size_t) descriptionField, true);
            fields[i]->setScrollbarsShown (i == (size_t) descriptionField);
            addAndMakeVisible (*fields[i]);
        }

        // Placeholders need the editors, so they are set after the loop creates them.
        updatePlaceholders();
    }

    PresetInfoComponent::~PresetInfoComponent() = default;

    void PresetInfoComponent::showPreset (const juce::File& file)
    {
        // Only the latest file is kept; several calls before the async update runs lead to a
        // single read, of the last file.
        preset = file;
        triggerAsyncUpdate();
    }

    void PresetInfoComponent::handleAsyncUpdate()
    {
        const auto info = readInfo (preset);
        const juce::String texts[] = { info.name, info.bank, info.author, info.description };

        for (size_t i = 0; i < (size_t) numFields; ++i)
            fields[i]->setText (texts[i], false);
    }

    void PresetInfoComponent::updatePlaceholders()
    {
        const char* placeholders[] = { NEEDS_TRANS ("no preset selected"), "-", NEEDS_TRANS ("unknown"), NEEDS_TRANS ("no description") };
        // The placeholder colour is the editor text colour at half alpha, looked up through the
        // look-and-feel, which is why lookAndFeelChanged calls this again.
        const auto colour = findColour (juce::TextEditor::textColourId).withMultipliedAlpha (0.5f);

        for (size_t i = 0; i < (size_t) numFields; ++i)
            fields[i]->setTextToShowWhenEmpty (TRANS (placeholders[i]), colour);
    }

    PresetInfoComponent::SkeldaLookAndFeelMethods& PresetInfoComponent::getLookAndFeelMethods()
    {
        // A look-and-feel that does not implement these methods gets one function-local static
        // default, shared by every panel.
        if (auto* methods = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel()))
            return *methods;

        static SkeldaLookAndFeelMethods defaults;
        return defaults;
    }

    void PresetInfoComponent::paint (juce::Graphics& g)
    {
        getLookAndFeelMethods().drawPresetInfoBackground (g, *this);
    }

    void PresetInfoComponent::resized()
    {
        // Raw pointer arrays pass the children to the layout method without handing over
        // ownership.
        juce::Label* captionPointers[numFields];
        juce::TextEditor* fieldPointers[numFields];

        for (size_t i = 0; i < (size_t) numFields; ++i)
        {
            captionPointers[i] = captions[i].get();
            fieldPointers[i] = fields[i].get();
        }

        getLookAndFeelMethods().layoutPresetInfoComponent (*this, captionPointers, fieldPointers);
    }

    void PresetInfoComponent::lookAndFeelChanged()
    {
        // Placeholders first, then layout and painting, so all three reflect the new
        // look-and-feel's colours and sizes.
        updatePlaceholders();
        resized();
        repaint();
    }
} // namespace skelda
