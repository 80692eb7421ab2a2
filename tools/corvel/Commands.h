#pragma once

#include <juce_core/juce_core.h>

namespace nv::corvel::cli
{
    /** Exit statuses of the tool. */
    enum ExitStatus
    {
        success = 0,
        failure = 1,
        usageError = 2,
        interrupted = 130
    };

    /** Each command takes the words after its name and returns an exit status; errors go to standard error as
        one line starting with "corvel: ". */
    int runRender (const juce::StringArray& args);
    int runParams (const juce::StringArray& args);
    int runPresets (const juce::StringArray& args);
    int runSpectrum (const juce::StringArray& args);
    int runInfo (const juce::StringArray& args);
    int runLoudness (const juce::StringArray& args);
    int runFit (const juce::StringArray& args);

    /** Prints "corvel: message" on standard error and returns the status. */
    int fail (const juce::String& message, int status = failure);

    /** Set by SIGINT and SIGTERM; renders stop at the next block and remove their temporary files. */
    std::atomic<bool>& cancellationFlag();
}
