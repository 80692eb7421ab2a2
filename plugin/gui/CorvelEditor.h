#pragma once

#include "framework/gui/editor/PluginEditor.h"
#include "plugin/gui/CorvelLookAndFeel.h"

class CorvelProcessor;
class CorvelMainComponent;

/** Corvel's editor: the framework frame with the product's page, look-and-feel, themes and constants. */
class CorvelEditor : public skelda::PluginEditor
{
public:
    explicit CorvelEditor (CorvelProcessor& processor);
    ~CorvelEditor() override;

    juce::String getReleaseNotesURL() const override { return "https://nuvara.audio/releaseNotes/corvel"; }
    juce::String getProductURL() const override { return "https://nuvara.audio/product/corvel"; }
    SizeLimits getSizeLimits() const override { return { 300, 300, 1000, 1000 }; }
    double getAspectRatio() const override { return 22.0 / 23.0; }

    /** The user's choice, saved with the instance. true: the theme stored as "0" (dark); false: "1" (light). */
    void setTheme (bool themeZero);
    bool isThemeZero() const noexcept { return currentThemeZero; }
    void setRetinaMode (bool on) override;
    CorvelLookAndFeel& getCorvelLookAndFeel() noexcept { return ownLookAndFeel; }
    CorvelMainComponent& getMainComponent() noexcept { return *mainComponent; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The logo paths drawn in the header: the product's mark and the maker's. */
    static juce::Path createProductLogo (const juce::Font& bold);
    static juce::Path createMakerLogo();

private:
    // Opening the editor only shows the saved theme: writing it would mark the host's project as changed.
    void applyTheme (bool themeZero);

    CorvelProcessor& corvel;
    skelda::SharedLookAndFeel<CorvelLookAndFeel> sharedCorvelLookAndFeel;
    CorvelLookAndFeel ownLookAndFeel;
    std::unique_ptr<CorvelMainComponent> mainComponent;
    bool defaultThemeZero = true, currentThemeZero = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelEditor)
};
