/*
 * Builds the editor around a fresh processor, expects fifteen sliders whose names end in "Slider"
 * among its grandchildren, and checks that a snapshot sampled at every fourth pixel holds more
 * than ten colours; if CORVEL_SNAPSHOT is set, the snapshot is saved to that path as PNG.
 */
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

// The editor builds around a real processor, shows a row per automatable parameter and draws something.
TEST (Editor, ShowsEveryAutomatableParameterAndDraws)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    CorvelProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);

    int sliders = 0;

    // Only grandchildren are searched, so a slider placed directly on the editor or nested deeper
    // is not counted.
    for (auto* child : editor->getChildren())
        for (auto* grandChild : child->getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (grandChild))
                sliders += slider->getName().endsWith ("Slider") ? 1 : 0;

    EXPECT_EQ (sliders, 15);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            colours.insert (image.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 10u) << "the editor draws its rows, not a blank window";

    if (const auto* path = std::getenv ("CORVEL_SNAPSHOT"))
    {
        juce::FileOutputStream out { juce::File (path) };
        // The stream appends to an existing file, so rewinding and truncating makes the PNG
        // replace it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
