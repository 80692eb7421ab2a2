#include "plugin/gui/CorvelMainComponent.h"
#include "support/gui/EditorHarness.h"
#include "support/gui/Snapshot.h"

using namespace nv::corvel;

using namespace testing_support;

// The editor as drawn in each theme at its default size, against committed pictures.
TEST (EditorSnapshot, BothThemesAtTheDefaultSizeMatchTheirPictures)
{
    EditorHarness h;
    // Wherever the display's pointer rests, the footer shows no tooltip in the pictures.
    h.editor->getFooter().getTooltipDisplay().isHostActive = [] { return false; };
    // A tip shown while the editor opened goes at the display's next poll; the controls take their first values on
    // their timers.
    ASSERT_TRUE (waitFor ([&] { return h.editor->getFooter().getTooltipDisplay().getShownText().isEmpty() && h.showsCurrentState(); }))
        << "a tooltip stays shown, or the editor does not show its state";

    for (const auto& [name, theme] : { std::pair { "editor-dark.png", CorvelEditor::Theme::dark }, std::pair { "editor-light.png", CorvelEditor::Theme::light } })
    {
        h.editor->setTheme (theme);
        h.editor->setSize (640, 670);
        expectMatchesSnapshot (h.editor->createComponentSnapshot (h.editor->getLocalBounds()), name);
    }
}

// The main view with a preset that uses the constraint and one that does not, ringing shown off so the pictures do
// not depend on timing.
TEST (EditorSnapshot, TheMainViewWithTwoFactoryPresetsInBothThemes)
{
    EditorHarness h;
    auto& main = h.editor->getMainComponent();
    main.setShowRinging (false);
    h.editor->setSize (640, 670);

    for (const auto& [preset, path] : { std::pair { "bell", "Metals and Bells/Church Bell.nvpreset" },
                                        std::pair { "room", "Rooms and Bodies/Small Room.nvpreset" } })
    {
        const auto file = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets").getChildFile (path);
        ASSERT_TRUE (h.processor.getPresetManager().loadPresetFile (file, nullptr)) << path;
        ASSERT_TRUE (waitFor ([&] { return h.showsCurrentState(); })) << "the editor did not follow the preset " << path;

        for (const auto& [themeName, theme] : { std::pair { "dark", CorvelEditor::Theme::dark }, std::pair { "light", CorvelEditor::Theme::light } })
        {
            h.editor->setTheme (theme);
            runMessageLoop (60);
            main.refresh();
            expectMatchesSnapshot (main.createComponentSnapshot (main.getLocalBounds()), juce::String ("main-") + preset + "-" + themeName + ".png");
        }
    }
}
