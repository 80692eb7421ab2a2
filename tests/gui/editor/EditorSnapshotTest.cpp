#include "support/gui/EditorHarness.h"

using namespace testing_support;

// The editor as drawn in each theme at its default size, against committed pictures. To accept a deliberate change
// of the drawing, run this test with CORVEL_REGENERATE_SNAPSHOTS=1 and commit tests/data/gui/.
TEST (EditorSnapshot, BothThemesAtTheDefaultSizeMatchTheirPictures)
{
    EditorHarness h;
    // Wherever the display's pointer rests, the footer shows no tooltip in the pictures.
    h.editor->getFooter().getTooltipDisplay().isHostActive = [] { return false; };
    runMessageLoop (60);
    const auto folder = juce::File (CORVEL_SOURCE_DIR).getChildFile ("tests/data/gui");
    const bool regenerate = std::getenv ("CORVEL_REGENERATE_SNAPSHOTS") != nullptr;

    for (const auto& [name, themeZero] : { std::pair { "editor-dark.png", true }, std::pair { "editor-light.png", false } })
    {
        h.editor->setTheme (themeZero);
        h.editor->setSize (640, 670);
        const auto image = h.editor->createComponentSnapshot (h.editor->getLocalBounds()).convertedToFormat (juce::Image::RGB);
        const auto file = folder.getChildFile (name);

        if (regenerate)
        {
            folder.createDirectory();
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
            continue;
        }

        const auto expected = juce::ImageFileFormat::loadFrom (file).convertedToFormat (juce::Image::RGB);
        ASSERT_TRUE (expected.isValid()) << file.getFullPathName();
        ASSERT_EQ (expected.getBounds(), image.getBounds());

        // Tolerance: anti-aliasing may move by a shade; a moved or recoloured control does not pass.
        double totalDifference = 0.0;
        int stronglyDifferent = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto a = image.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                const int d = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
                totalDifference += d / 3.0;
                stronglyDifferent += d > 96 ? 1 : 0;
            }

        const auto pixels = image.getWidth() * image.getHeight();
        EXPECT_LT (totalDifference / pixels, 1.0) << name << ": mean difference per channel";
        EXPECT_LT (stronglyDifferent, pixels / 500) << name << ": pixels that changed clearly";
    }
}
