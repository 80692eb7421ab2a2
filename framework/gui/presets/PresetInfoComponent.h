#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace skelda
{
    /** Name, bank, author and description of one preset file, read from the file on the message thread. */
    class PresetInfoComponent : public juce::Component,
                                private juce::AsyncUpdater
    {
    public:
        enum Field
        {
            nameField = 0,
            bankField,
            authorField,
            descriptionField,
            numFields
        };

        struct SkeldaLookAndFeelMethods
        {
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual void drawPresetInfoBackground (juce::Graphics&, PresetInfoComponent& panel);
            virtual void layoutPresetInfoComponent (PresetInfoComponent& panel, juce::Label* const* captions, juce::TextEditor* const* fields);
        };

        struct Info
        {
            juce::String name, bank, author, description;
        };

        /** What the panel shows of a file: the author and description of the root element, else of its first
            child (the first state manager's element); an unreadable file gives name and bank only. */
        static Info readInfo (const juce::File& file);

        PresetInfoComponent();
        ~PresetInfoComponent() override;

        /** Shows a preset; juce::File() empties the panel. Read asynchronously, so many quick selections read once. */
        void showPreset (const juce::File& file);
        const juce::File& getPreset() const noexcept { return preset; }
        /** The field's text as shown (empty when the placeholder shows). */
        juce::String getFieldText (Field field) const { return fields[(size_t) field]->getText(); }
        juce::TextEditor& getField (Field field) noexcept { return *fields[(size_t) field]; }
        juce::Label& getCaption (Field field) noexcept { return *captions[(size_t) field]; }
        /** Reads a pending preset now. */
        void updateNow() { handleUpdateNowIfNeeded(); }

        void paint (juce::Graphics&) override;
        void resized() override;
        void lookAndFeelChanged() override;

    private:
        void handleAsyncUpdate() override;
        SkeldaLookAndFeelMethods& getLookAndFeelMethods();
        void updatePlaceholders();

        juce::File preset;
        std::array<std::unique_ptr<juce::Label>, numFields> captions;
        std::array<std::unique_ptr<juce::TextEditor>, numFields> fields;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetInfoComponent)
    };
} // namespace skelda
