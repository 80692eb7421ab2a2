/*
 * Tests that the embedded typefaces are loaded once per JUCE lifetime and shared by every
 * look-and-feel. It also checks that one process-wide look-and-feel is installed as JUCE's default
 * while any handle to it lives. Static counters on SharedFonts report the instances alive, the
 * creations and whether the faces are loaded, so the sharing can be observed from outside. Each
 * test opens its own ScopedJuceInitialiser_GUI, and the first test also steps past the end of one
 * to see the faces freed.
 */
#include "framework/lookandfeel/SharedFonts.h"
#include "framework/lookandfeel/SharedLookAndFeel.h"
#include "plugin/gui/CorvelLookAndFeel.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

TEST (SharedFonts, CreatedOnceAndKeptAcrossLookAndFeelsUntilJuceShutsDown)
{
    // The creation count is read before JUCE starts, so whatever other tests in the process
    // already caused is absorbed and only the difference is checked.
    const auto creationsBefore = skelda::SharedFonts::getCreationCount();
    juce::Typeface* firstTypeface = nullptr;

    {
        const juce::ScopedJuceInitialiser_GUI gui;
        ASSERT_EQ (skelda::SharedFonts::getInstanceCount(), 0) << "another test left a look-and-feel alive";

        {
            auto first = std::make_unique<CorvelLookAndFeel>();
            skelda::SkeldaFlatLookAndFeel second;

            EXPECT_EQ (skelda::SharedFonts::getInstanceCount(), 2);
            EXPECT_EQ (first->getRegularFont().getTypefacePtr(), second.getRegularFont().getTypefacePtr());
            // Kept as a raw pointer only to compare identity after both look-and-feels are gone;
            // the test never dereferences it.
            firstTypeface = first->getRegularFont().getTypefacePtr().get();
        }

        // An editor closed and opened again must not make new typefaces: JUCE's text caches still hold the old ones.
        EXPECT_EQ (skelda::SharedFonts::getInstanceCount(), 0);
        EXPECT_TRUE (skelda::SharedFonts::areTypefacesLoaded());
        CorvelLookAndFeel reopened;
        EXPECT_EQ (reopened.getRegularFont().getTypefacePtr().get(), firstTypeface);
        EXPECT_EQ (skelda::SharedFonts::getCreationCount(), creationsBefore + 1) << "one creation while JUCE runs";
    }

    EXPECT_FALSE (skelda::SharedFonts::areTypefacesLoaded()) << "JUCE's shutdown frees them";

    // A second JUCE lifetime must load the faces anew, so the creation count rises to two over the
    // starting value.
    const juce::ScopedJuceInitialiser_GUI gui;
    CorvelLookAndFeel again;
    EXPECT_TRUE (skelda::SharedFonts::areTypefacesLoaded());
    EXPECT_EQ (skelda::SharedFonts::getCreationCount(), creationsBefore + 2);
}

TEST (SharedFonts, TheEmbeddedFacesAreMontserratAndNotoMono)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    skelda::SkeldaLookAndFeel lnf;

    struct Case
    {
        juce::Font font;
        const char* family;
        const char* style;
    };

    for (const auto& c : { Case { lnf.getRegularFont(), "Montserrat", "Regular" },
                           Case { lnf.getBoldFont(), "Montserrat", "Bold" },
                           Case { lnf.getMonoFont(), "Noto Mono", "Regular" } })
    {
        auto typeface = c.font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr) << c.family;
        EXPECT_EQ (typeface->getName(), c.family);
        EXPECT_EQ (typeface->getStyle(), c.style);
        EXPECT_GT (c.font.withHeight (20.0f).getStringWidth ("1000 Hz"), 20) << "the face has glyphs";
    }

    // A bold font derived by style alone finds the embedded bold face through the look-and-feel.
    auto restyled = lnf.getRegularFont().withStyle (juce::Font::bold);
    // A font chosen only by family and style is mapped onto the embedded face, so the pointer
    // returned is the very bold typeface the look-and-feel holds.
    EXPECT_EQ (lnf.getTypefaceForFont (restyled), lnf.getBoldFont().getTypefacePtr());
}

TEST (SharedLookAndFeel, TheFirstHandleInstallsTheDefaultAndTheLastRemovesIt)
{
    using Shared = skelda::SharedLookAndFeel<CorvelLookAndFeel>;
    const juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_EQ (Shared::getUseCount(), 0);

    auto first = std::make_unique<Shared>();
    EXPECT_EQ (Shared::getUseCount(), 1);
    // The first handle both creates the shared instance and installs it as JUCE's default
    // look-and-feel.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->get());
    EXPECT_EQ (first->get().findColour (skelda::colourIds::mainBackground), juce::Colour (0xff111111)) << "dark theme";

    {
        Shared second;
        EXPECT_EQ (Shared::getUseCount(), 2);
        EXPECT_EQ (&second.get(), &first->get()) << "one instance per process";
    }

    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->get()) << "still installed while a handle lives";

    first.reset();
    EXPECT_EQ (Shared::getUseCount(), 0);
    // Once the last handle goes, the default is no longer of the plugin's type and no SharedFonts
    // instance remains, which shows the shared object was deleted and not merely uninstalled.
    EXPECT_EQ (dynamic_cast<CorvelLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (skelda::SharedFonts::getInstanceCount(), 0) << "the shared instance was deleted";

    // A handle made after the count fell to zero creates and installs a fresh instance.
    Shared later;
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &later.get());
}
