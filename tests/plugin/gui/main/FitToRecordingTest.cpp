/*
 * Tests dropping a recording on the editor. The fitter analyses it away from the message thread,
 * then applies a preset as one undo step or refuses it with a message. The Fitting harness hooks
 * the fitter's onFinished and onMessage callbacks and waits on the message loop. Preset state is
 * compared as whole serialised XML.
 */
#include "framework/gui/windows/ConfirmDialogComponent.h"
#include "framework/gui/windows/SavePresetWindow.h"
#include "processor/CorvelProcessor.h"
#include "support/gui/EditorHarness.h"

#include <cmath>
#include <optional>

using namespace nv::corvel;
using namespace testing_support;

namespace
{
    /** A struck string's ringing: harmonics of 220 Hz, each decaying in a second or less. */
    void writeRinging (const juce::File& file)
    {
        // Mono, 1.5 s at 48 kHz. Harmonic k has amplitude 0.3 / k, so the twelve peaks sum to
        // about 0.93 and stay below full scale.
        constexpr double rate = 48000.0;
        juce::AudioBuffer<float> buffer (1, int (rate * 1.5));
        buffer.clear();

        for (int k = 1; k <= 12; ++k)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto t = i / rate;
                // exp (-6.9) is about 0.001, so harmonic k falls by 60 dB at t = 1.2 - 0.07 k
                // seconds: 1.13 s for the fundamental and 0.36 s for the twelfth.
                buffer.addSample (0, i, float (0.3 / k * std::exp (-6.9 * t / (1.2 - 0.07 * k)) * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * k * t)));
            }

        // A JUCE FileOutputStream writes after any existing content, so the file is removed first
        // and the WAV starts at byte zero.
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
    }

    struct Fitting : EditorHarness
    {
        // The preset manager's whole state as text, so one comparison shows whether anything
        // changed.
        juce::String presetsState()
        {
            juce::XmlElement state ("state");
            processor.getPresetManager().saveStateToXml (state);
            return state.toString();
        }

        /** Drops the file on the editor and runs the message loop until the fit has finished. */
        std::optional<bool> drop (const juce::File& file)
        {
            std::optional<bool> applied;
            auto& fitter = editor->getRecordingFitter();
            fitter.onFinished = [&applied] (bool a) { applied = a; };
            fitter.onMessage = [this] (const juce::String& m) { message = m; };
            EXPECT_TRUE (editor->isInterestedInFileDrag ({ file.getFullPathName() }));
            editor->filesDropped ({ file.getFullPathName() }, 10, 10);
            // After the drop the fitter is either still working or has already reported, so the
            // drop was accepted.
            EXPECT_TRUE (fitter.isBusy() || applied.has_value());
            waitFor ([&applied] { return applied.has_value(); }, 120000);
            return applied;
        }

        juce::String headerText() { return editor->getHeader().getButtons().presetName->getButtonText(); }

        juce::TemporaryFile recording { "glass.wav" };
        juce::String message;
    };
}

TEST (FitToRecording, ADropFitsOffTheMessageThreadInOneUndoStepThatUndoRestoresWhole)
{
    Fitting t;
    auto& processor = t.processor;
    writeRinging (t.recording.getFile());
    const auto before = t.presetsState();
    const auto headerBefore = t.headerText();

    const auto applied = t.drop (t.recording.getFile());
    ASSERT_TRUE (applied.has_value()) << "the fit never finished";
    ASSERT_TRUE (*applied) << t.message;
    EXPECT_FALSE (t.editor->getRecordingFitter().didLastAnalysisRunOnTheMessageThread());

    EXPECT_NE (t.presetsState(), before);
    // A value above 0.5 means the constraint switch is on.
    EXPECT_GT (processor.getParams().constraintActive->getValue(), 0.5) << "harmonics turn the constraint on";
    // Within 1% of 220 Hz, that is ±2.2 Hz.
    EXPECT_NEAR (processor.getParams().baseFreq->getValue(), 220.0, 220.0 * 0.01);
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "fit to recording");
    // The header shows the recording's name with " *", the mark of an unsaved change; it updates
    // later, hence the wait.
    ASSERT_TRUE (waitFor ([&t] { return t.headerText() == t.recording.getFile().getFileNameWithoutExtension() + " *"; }))
        << t.headerText().toStdString();

    t.editor->getHeader().presetsMenuItemChosen (skelda::PluginHeaderComponent::saveAsId);
    auto& saveWindow = dynamic_cast<skelda::SavePresetWindow&> (t.editor->getWindowsHolder().getWindow (skelda::PluginWindowsHolder::Kind::savePreset));
    EXPECT_EQ (saveWindow.getProposedName(), t.recording.getFile().getFileNameWithoutExtension()) << "saving proposes the recording's name";
    saveWindow.setVisible (false);

    // One undo must restore the state text exactly, and then the header as it was.
    ASSERT_TRUE (processor.getUndoManager().undo());
    EXPECT_EQ (t.presetsState(), before);
    ASSERT_TRUE (waitFor ([&] { return t.headerText() == headerBefore; })) << t.headerText().toStdString();
}

TEST (FitToRecording, ARecordingTheFitRefusesChangesNothingAndSaysWhy)
{
    Fitting t;
    auto& processor = t.processor;
    // Text that is not audio, and an empty file, must each be refused.
    for (const auto* content : { "not audio at all", "" })
    {
        ASSERT_TRUE (t.recording.getFile().replaceWithText (content));
        const auto before = t.presetsState();
        const auto undoBefore = processor.getUndoManager().getUndoDescription();
        t.message = {};

        const auto applied = t.drop (t.recording.getFile());
        ASSERT_TRUE (applied.has_value());
        EXPECT_FALSE (*applied);
        EXPECT_TRUE (t.message.isNotEmpty()) << "no message for \"" << content << "\"";
        EXPECT_EQ (t.presetsState(), before);
        // A refusal adds no undo step.
        EXPECT_EQ (processor.getUndoManager().getUndoDescription(), undoBefore);
    }
}

// The refusal names the file and why, over as many rows as that takes, its words as large as a one-row message's.
TEST (FitToRecording, ARefusalShowsWholeInTheMessageWindow)
{
    EditorHarness h;
    using Kind = skelda::PluginWindowsHolder::Kind;
    auto& holder = h.editor->getWindowsHolder();
    auto& window = holder.getWindow (Kind::message);
    auto& dialog = dynamic_cast<skelda::ConfirmDialogComponent&> (holder.getContent (Kind::message));
    auto& label = dialog.getMessageLabel();

    // A short one-row message gives the font height that the long refusal must keep.
    holder.showMessage ("Nothing was changed.");
    const auto oneRowWords = label.getFont().getHeight();
    window.setVisible (false);

    // The long file name forces the refusal onto several rows.
    const juce::TemporaryFile notAudio ("a recording of a struck glass bowl, second take.wav");
    ASSERT_TRUE (notAudio.getFile().replaceWithText ("not audio at all"));
    h.editor->filesDropped ({ notAudio.getFile().getFullPathName() }, 10, 10);
    ASSERT_TRUE (waitFor ([&window] { return window.isShown(); }, 120000));
    EXPECT_TRUE (label.getText().endsWith ("is not a WAV, AIFF or FLAC recording, or it is damaged")) << label.getText();

    // The words as drawn, wrapped at the label's width, fit its height; the button lies below them, all inside.
    const auto words = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    EXPECT_LE (skelda::ConfirmDialogComponent::wrappedHeight (label.getText(), label.getFont(), (float) words.getWidth()), (float) words.getHeight());
    // Within half a pixel of the one-row height, so the text was wrapped rather than shrunk.
    EXPECT_NEAR (label.getFont().getHeight(), oneRowWords, 0.5f);
    EXPECT_LE (label.getBottom(), dialog.getSecondButton().getY());
    EXPECT_TRUE (dialog.getLocalBounds().contains (dialog.getSecondButton().getBounds()));
    EXPECT_TRUE (h.editor->getLocalBounds().contains (window.getBounds()));
}
