#pragma once

#include "framework/gui/tips/DisplayTextComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace skelda
{
    /** Covers its parent with a dimmed veil and a panel showing a newer release's change log, with a button to the
        product page and one to close. */
    class UpdateChangeLogComponent : public juce::Component,
                                     private juce::Button::Listener
    {
    public:
        /** The veil over the parent (drawn at 40 % opacity) and the panel; without them, black and the panel background. */
        enum ColourIds
        {
            veilColourId = 0x0c7a1d01,
            panelColourId = 0x0c7a1d02
        };

        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void changeLogClosed (UpdateChangeLogComponent*, bool downloadClicked, bool closeClicked) = 0;
        };

        UpdateChangeLogComponent();
        ~UpdateChangeLogComponent() override;

        void addListener (Listener* l) { listeners.add (l); }
        void removeListener (Listener* l) { listeners.remove (l); }

        void setChangeLog (const juce::String& text);
        juce::String getChangeLog() const { return textView.getText(); }
        // Rebuilt, not copy-assigned: that copies the URL's empty post data through a null pointer inside JUCE.
        void setProductURL (const juce::URL& url) { productURL = juce::URL (url.toString (true)); }
        const juce::URL& getProductURL() const noexcept { return productURL; }

        /** Opens a page in the default browser; tests put a stand-in here. */
        std::function<void (const juce::URL&)> openPage = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

        /** The panel inside the overlay, in the overlay's coordinates. */
        juce::Rectangle<int> getPanelBounds() const;
        juce::Button& getDownloadButton() noexcept { return downloadButton; }
        juce::Button& getCloseButton() noexcept { return closeButton; }
        DisplayTextComponent& getTextView() noexcept { return textView; }
        juce::Label& getTitle() noexcept { return title; }

        void paint (juce::Graphics&) override;
        void resized() override;
        void colourChanged() override { updateTextColours(); }
        void lookAndFeelChanged() override { updateTextColours(); }

    private:
        void buttonClicked (juce::Button*) override;
        juce::Colour getPanelColour() const;
        void updateTextColours();

        juce::ListenerList<Listener> listeners;
        juce::Label title;
        juce::TextButton downloadButton, closeButton;
        DisplayTextComponent textView;
        juce::URL productURL;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChangeLogComponent)
    };
} // namespace skelda
