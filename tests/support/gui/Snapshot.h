#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support
{
    /** Compares a picture with a committed one in tests/data/gui; with CORVEL_REGENERATE_SNAPSHOTS set, writes it
        instead (commit tests/data/gui/ to accept a deliberate change of the drawing). Tolerance: anti-aliasing may
        move by a shade; a moved or recoloured control does not pass. */
    inline void expectMatchesSnapshot (const juce::Image& picture, const juce::String& name)
    {
        const auto folder = juce::File (CORVEL_SOURCE_DIR).getChildFile ("tests/data/gui");
        const auto file = folder.getChildFile (name);
        const auto image = picture.convertedToFormat (juce::Image::RGB);

        if (std::getenv ("CORVEL_REGENERATE_SNAPSHOTS") != nullptr)
        {
            folder.createDirectory();
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << file.getFullPathName();
            return;
        }

        const auto expected = juce::ImageFileFormat::loadFrom (file).convertedToFormat (juce::Image::RGB);
        ASSERT_TRUE (expected.isValid()) << file.getFullPathName();
        ASSERT_EQ (expected.getBounds(), image.getBounds()) << name;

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
