/*
 * Runs a recording fit on a background Analysis thread, polls it with a 30 ms timer, and shows a
 * progress panel with a Cancel button only once the run passes 100 ms. start creates the Analysis,
 * whose constructor starts the thread; run writes fitted, outcome and ranOnMessageThread, then
 * sets done. Only after the timer sees done does finish copy those results on the message thread,
 * destroy the thread and apply the fit, unless the run was cancelled or failed. cancel only raises
 * the stop flag, so a cancelled run still ends through finish, with onFinished (false).
 */
#include "plugin/gui/RecordingFitter.h"

#include "framework/lookandfeel/SkeldaColourIds.h"
#include "processor/CorvelProcessor.h"

namespace nv::corvel
{
    class RecordingFitter::Analysis : public juce::Thread
    {
    public:
        explicit Analysis (const juce::File& f) : juce::Thread ("Recording fit"), file (f) { startThread(); }
        ~Analysis() override
        {
            // The flag reaches analyse through the pointer run passed it, before stopThread (-1)
            // waits with no time limit for run to return.
            shouldStop.store (true);
            stopThread (-1);
        }

        void run() override
        {
            ranOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            outcome = RecordingFit::analyse (file, fitted, &shouldStop, &progress);
            // Stored last, after the sequentially consistent atomic store, so a timer tick that
            // reads done as true also sees outcome, fitted and ranOnMessageThread already written.
            done.store (true);
        }

        const juce::File file;
        FittedSound fitted;
        juce::Result outcome = juce::Result::ok();
        std::atomic<bool> shouldStop { false }, done { false };
        bool ranOnMessageThread = false;
        std::atomic<float> progress { 0.0f };
    };

    //==============================================================================
    RecordingFitter::RecordingFitter (CorvelProcessor& p) : processor (p)
    {
        setInterceptsMouseClicks (true, true);
        addAndMakeVisible (progressBar);
        cancelButton.setButtonText (TRANS ("Cancel"));
        cancelButton.onClick = [this] { cancel(); };
        addAndMakeVisible (cancelButton);
    }

    // Destroying the Analysis in the body stops and joins its thread before any member of the
    // fitter is torn down.
    RecordingFitter::~RecordingFitter() { analysis.reset(); }

    bool RecordingFitter::isRecording (const juce::File& file)
    {
        // Judged by extension alone; the file's contents are not opened here.
        return file.hasFileExtension ("wav;wave;aif;aiff;aifc;flac");
    }

    bool RecordingFitter::start (const juce::File& recording)
    {
        // analysis is only reset in finish, so a cancelled run keeps blocking a new start until
        // the timer has seen it end.
        if (isBusy())
            return false;

        recordingName = recording.getFileNameWithoutExtension();
        shownProgress = 0.0;
        startedAt = juce::Time::getMillisecondCounter();
        analysis = std::make_unique<Analysis> (recording);
        // finish runs from this timer, so applying the fit and both callbacks happen on the
        // message thread.
        startTimer (30);
        return true;
    }

    void RecordingFitter::cancel()
    {
        if (analysis != nullptr)
            analysis->shouldStop.store (true);
    }

    void RecordingFitter::timerCallback()
    {
        if (analysis == nullptr)
            return stopTimer();

        if (analysis->done.load())
            return finish();

        // A quick fit shows nothing; a long one shows that it is working and how far it has come.
        if (juce::Time::getMillisecondCounter() - startedAt >= 100)
        {
            // progressBar was built on a reference to shownProgress, so this clamped copy is what
            // the bar draws on its next repaint.
            shownProgress = juce::jlimit (0.0, 1.0, double (analysis->progress.load()));

            if (! isVisible())
            {
                setVisible (true);
                toFront (false);
            }

            repaint();
        }
    }

    void RecordingFitter::finish()
    {
        stopTimer();
        setVisible (false);
        // Copied out before the reset below, which destroys the Analysis holding these values.
        const auto stopped = analysis->shouldStop.load();
        const auto outcome = analysis->outcome;
        lastRanOnMessageThread = analysis->ranOnMessageThread;
        auto fitted = std::move (analysis->fitted);
        analysis.reset();
        // A cancelled run is never applied, even when its outcome is ok, and it reports no
        // message.
        const auto applied = outcome.wasOk() && ! stopped;

        if (applied)
            RecordingFit::apply (fitted, processor);
        else if (! stopped && onMessage)
            onMessage (TRANS ("Nothing was changed:") + " " + outcome.getErrorMessage());

        if (onFinished)
            onFinished (applied);
    }

    void RecordingFitter::paint (juce::Graphics& g)
    {
        const auto panel = getLocalBounds().toFloat();
        // The main view's own colours, so that it reads in either theme, outlined in the accent.
        g.setColour (findColour (skelda::colourIds::mainBackground));
        g.fillRoundedRectangle (panel, panel.getHeight() * 0.08f);
        g.setColour (findColour (skelda::colourIds::fill));
        g.drawRoundedRectangle (panel.reduced (1.0f), panel.getHeight() * 0.08f, 2.0f);
        g.setColour (findColour (juce::Label::textColourId));
        g.setFont (juce::Font (getHeight() * 0.18f));
        // The title fills the top two fifths of the panel, inset by a sixteenth of the width on
        // each side.
        g.drawFittedText (TRANS ("Listening to") + " \"" + recordingName + "\"...",
                          getLocalBounds().reduced (getWidth() / 16, 0).removeFromTop (getHeight() * 2 / 5),
                          juce::Justification::centred, 1);
    }

    void RecordingFitter::lookAndFeelChanged()
    {
        // The light theme draws buttons dark under dark text.
        cancelButton.setColour (juce::TextButton::textColourOffId, cancelButton.findColour (juce::TextButton::buttonColourId).contrasting (1.0f));
    }

    void RecordingFitter::resized()
    {
        // For a 320 x 100 panel: inset to 280 x 80, then the top 30 go to the title area, leaving
        // 50 for the bar and the button.
        auto area = getLocalBounds().reduced (getWidth() / 16, getHeight() / 10);
        area.removeFromTop (area.getHeight() * 3 / 8);
        progressBar.setBounds (area.removeFromTop (area.getHeight() / 2).reduced (0, area.getHeight() / 16));
        // The button takes at most a third of the panel's width and four fifths of the remaining
        // height, centred in it.
        cancelButton.setBounds (area.withSizeKeepingCentre (juce::jmin (area.getWidth(), getWidth() / 3), area.getHeight() * 4 / 5));
    }
}
