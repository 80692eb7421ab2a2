#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skelda
{
    /** A reference on the product's three embedded typefaces (ProductIdentity): the first reference in the process creates them; they stay until JUCE shuts down. */
    class SharedFonts
    {
    public:
        SharedFonts();
        ~SharedFonts();

        juce::Typeface::Ptr getRegularTypeface() const noexcept { return regular; }
        juce::Typeface::Ptr getBoldTypeface() const noexcept { return bold; }
        juce::Typeface::Ptr getMonoTypeface() const noexcept { return mono; }

        /** Number of live references in the process. */
        static int getInstanceCount();
        /** How many times the typefaces have been created from the embedded data since start-up. */
        static int getCreationCount();
        /** Whether the process currently holds the typefaces. */
        static bool areTypefacesLoaded();

    private:
        juce::Typeface::Ptr regular, bold, mono;

        JUCE_DECLARE_NON_COPYABLE (SharedFonts)
    };
} // namespace skelda
