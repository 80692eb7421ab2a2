#pragma once

#include <juce_core/juce_core.h>

namespace nv::corvel::cli
{
    /** A one-line progress bar with elapsed and remaining time on standard error, shown only on a terminal and only
        once the work has taken more than a second. */
    class Progress
    {
    public:
        explicit Progress (bool allowed);
        ~Progress();

        /** Redraws at most ten times a second. */
        void update (juce::int64 done, juce::int64 total);
        /** Removes the bar so that a result line can be printed. */
        void clear();

    private:
        static juce::String clock (double seconds);

        const bool enabled;
        const double start;
        double lastDraw = 0.0;
        bool visible = false;
    };
}
