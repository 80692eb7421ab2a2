#pragma once

#include "processor/RecordingFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace nv::corvel
{
    class CorvelProcessor;

    /** Fits the curves to a recording on a thread of its own and applies the result on the message thread, as one
        undo step. Shown over the editor, with the analysis's progress, only once it has run for a tenth of a second. */
    class RecordingFitter : public juce::Component, private juce::Timer
    {
    public:
        explicit RecordingFitter (CorvelProcessor& processor);
        ~RecordingFitter() override;

        /** By its name: the files the fit reads (WAV, AIFF, FLAC). */
        static bool isRecording (const juce::File& file);

        /** Starts a fit; false, and nothing started, while another runs. */
        bool start (const juce::File& recording);
        bool isBusy() const noexcept { return analysis != nullptr; }
        /** Stops a running analysis; nothing changes. */
        void cancel();
        /** Whether the last analysis ran on the message thread, which it must not. */
        bool didLastAnalysisRunOnTheMessageThread() const noexcept { return lastRanOnMessageThread; }

        /** A recording the fit refused, and why; nothing was changed. */
        std::function<void (const juce::String& message)> onMessage;
        /** After every start: whether the fit was applied. */
        std::function<void (bool applied)> onFinished;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void lookAndFeelChanged() override;

    private:
        class Analysis;

        void timerCallback() override;
        void finish();

        CorvelProcessor& processor;
        std::unique_ptr<Analysis> analysis;
        juce::String recordingName;
        juce::uint32 startedAt = 0;
        double shownProgress = 0.0;
        bool lastRanOnMessageThread = false;
        juce::ProgressBar progressBar { shownProgress };
        juce::TextButton cancelButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingFitter)
    };
}
