#pragma once

#include "plugin/gui/CorvelLookAndFeel.h"

#include <functional>

namespace nv::corvel
{
    /** The about box: covers the whole editor with the product's name, version, credits and the maker's site;
        any click hides it again. */
    class AboutComponent : public juce::Component
    {
    public:
        static constexpr const char* siteAddress = "https://nuvara.audio";

        explicit AboutComponent (const juce::String& versionText);
        ~AboutComponent() override;

        /** Where each line goes in a box of this size; linkRow is the row the link is then centred in, at its text's width. */
        struct Layout
        {
            juce::Rectangle<int> title, version, role, name, linkRow, legal, bottom;
        };
        static Layout layout (int width, int height);

        /** Opens the maker's site; tests stand in for the browser. */
        std::function<void (const juce::URL&)> openLink = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

        juce::Label& getTitle() noexcept { return title; }
        juce::Label& getVersion() noexcept { return version; }
        juce::Label& getCreditsRole() noexcept { return role; }
        juce::Label& getCreditsName() noexcept { return name; }
        juce::Label& getLegal() noexcept { return legal; }
        juce::Label& getLink() noexcept { return link; }
        juce::Label& getBottomLine() noexcept { return bottom; }
        /** Every line, top to bottom, then the two bottom lines. */
        juce::Array<juce::Label*> getLabels() { return { &title, &version, &role, &name, &link, &legal, &bottom }; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent& e) override;
        void colourChanged() override;

    private:
        void applyColours();

        CorvelLookAndFeel lookAndFeel { 0 };
        juce::Colour background { 0xff121212 };
        juce::Label title, version, role, name, legal, link, bottom;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
    };
} // namespace nv::corvel
