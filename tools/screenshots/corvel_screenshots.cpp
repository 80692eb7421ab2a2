// Writes the editor in both themes at its smallest, default and largest sizes, and the editor showing three factory
// presets just after an impulse (a bell, a string, a room) at its smallest and default sizes, each floating window
// over it, the footer, the preferences, the about box and the change log, and the editor in each language at its
// smallest size, as PNG files. Preferences live in a private folder for the run: the user's stay untouched.
#include "plugin/gui/CorvelEditor.h"
#include "plugin/gui/CorvelMainComponent.h"
#include "processor/CorvelProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <iostream>

using namespace nv::corvel;

namespace
{
    // A named editor size; the name becomes part of each picture's file name.
    struct Size
    {
        const char* name;
        int width, height;
    };

    // The smallest, default and largest sizes the pictures are taken at.
    constexpr Size minimum { "minimum", 300, 314 }, standard { "default", 640, 670 }, maximum { "maximum", 956, 1000 };

    // Any existing file is deleted first, because a FileOutputStream on an existing file writes at
    // its end. On success, the path and the picture's size are printed to standard output; on
    // failure, an error goes to standard error and the result is false.
    bool write (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
        {
            std::cerr << "corvel_screenshots: cannot write " << file.getFullPathName() << "\n";
            return false;
        }

        std::cout << file.getFullPathName() << " " << image.getWidth() << "x" << image.getHeight() << "\n";
        return true;
    }

    // The first 300 ms of the demo input, so that the bars glow with what rings; the notes arrive with its first block.
    void ring (CorvelProcessor& processor, CorvelEditor& editor, const juce::MidiBuffer& notes = {})
    {
        // 480 samples at 48 kHz make 10 ms, so 30 blocks make the 300 ms; block 3, for instance,
        // takes samples 1440 to 1919 of the input.
        constexpr int blockSize = 480;
        processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        juce::AudioBuffer<float> input (2, 30 * blockSize), buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Cleared first, so a missing or shorter demo file leaves silence in the rest of the 300
        // ms.
        input.clear();

        if (std::unique_ptr<juce::AudioFormatReader> reader { juce::WavAudioFormat().createReaderFor (
                juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/demo/input.wav").createInputStream().release(), true) })
            reader->read (&input, 0, input.getNumSamples(), 0, true, true);

        for (int b = 0; b < 30; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input, ch, b * blockSize, blockSize);

            // Cleared on every block, so the notes are sent only once, in block 0, at their own
            // sample offsets.
            midi.clear();

            if (b == 0)
                midi.addEvents (notes, 0, -1, 0);

            processor.processBlock (buffer, midi);
        }

        // Refreshed after all the blocks, so the display shows what the processing left ringing;
        // the processor is then released until the next call prepares it again.
        editor.getMainComponent().refresh();
        processor.releaseResources();
    }

    std::unique_ptr<CorvelEditor> openEditor (CorvelProcessor& processor, CorvelEditor::Theme theme, Size size)
    {
        std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (processor.createEditor()));
        editor->setTheme (theme);
        editor->setSize (size.width, size.height);
        // The tooltip area shows nothing wherever the display's pointer rests.
        editor->getFooter().getTooltipDisplay().isHostActive = [] { return false; };
        return editor;
    }

    // The message loop runs for 300 ms before the snapshot, so pending repaints and timers show in
    // the picture. An empty area means the whole editor.
    bool shoot (CorvelEditor& editor, const juce::File& file, juce::Rectangle<int> area = {})
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        return write (editor.createComponentSnapshot (area.isEmpty() ? editor.getLocalBounds() : area), file);
    }

    // A long ringing recording, so that its fit runs long enough to show its progress.
    juce::File writeLongRecording()
    {
        // Fifty seconds of stereo: forty decaying sines, seeded with 5 so that every run writes
        // the same sound. Each frequency is 180 × 60^r with r between 0 and 1, so it lies between
        // 180 Hz and 10.8 kHz, spread evenly on a log scale. Each decay time lies between 0.5 and
        // 4.5 s, and each level between 0.02 and 0.07.
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Struck Pan Lid.wav");
        constexpr double rate = 48000.0;
        juce::AudioBuffer<float> buffer (2, int (rate * 50.0));
        juce::Random random (5);
        buffer.clear();

        for (int mode = 0; mode < 40; ++mode)
        {
            const auto hz = 180.0 * std::pow (60.0, random.nextDouble()), decay = 0.5 + 4.0 * random.nextDouble(), level = 0.02 + 0.05 * random.nextDouble();

            // exp(-6.9) is about 0.001, so each mode has fallen by 60 dB after its decay time;
            // with a decay of 2 s, the mode is at 1/1000 of its level at sample 96000.
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.addSample (0, i, float (level * std::exp (-6.9 * i / rate / decay) * std::sin (juce::MathConstants<double>::twoPi * hz * i / rate)));
        }

        // The right channel is a copy of the left, so both channels ring alike.
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));

        // An empty File is returned when the file cannot be written.
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return {};

        return file;
    }

    // The footer with MIDI on, the settings window, the about box and a change log, in both themes.
    bool shootPanels (const juce::File& folder)
    {
        const juce::String changeLog ("Corvel 1.3.0\n\n- Play it: MIDI notes tune the resonators.\n- Curve files: save a curve and load it into any "
                                      "view.\n- The interface speaks English, French, Spanish and Brazilian Portuguese.\n- Fixed: switching the "
                                      "output filters back on no longer clicks.");

        // Written once and used for both themes and both sizes.
        const auto recording = writeLongRecording();

        for (const auto& theme : { std::pair { "dark", CorvelEditor::Theme::dark }, std::pair { "light", CorvelEditor::Theme::light } })
        {
            // A fresh processor for each theme, shared by both sizes.
            CorvelProcessor processor;
            processor.setMidiEnabled (true);

            for (const auto& size : { minimum, standard })
            {
                const auto suffix = juce::String ("-") + theme.first + "-" + size.name + ".png";
                auto editor = openEditor (processor, theme.second, size);
                auto& footer = editor->getFooter();

                // The footer's strip, widened by 8 pixels upward.
                if (! shoot (*editor, folder.getChildFile ("footer" + suffix), footer.getBounds().withTop (footer.getY() - 8)))
                    return false;

                // The settings window is first shown on its preferences tab, then switched to tab
                // 1 for the tips picture, then hidden, so the next size starts without it.
                editor->showPreferences();
                const auto prefs = shoot (*editor, folder.getChildFile ("window-preferences" + suffix));
                editor->getWindowsHolder().getSettingsTabs().setCurrentTabIndex (1);
                const auto tips = shoot (*editor, folder.getChildFile ("window-tips" + suffix));
                editor->getWindowsHolder().showSettingsWindow (false, 0);

                editor->showAbout();
                const auto about = shoot (*editor, folder.getChildFile ("about" + suffix));
                editor->getAboutComponent().setVisible (false);

                // The fit's panel, caught while it works.
                auto& fitter = editor->getRecordingFitter();
                // If start fails, no fit picture is taken, and the function returns false once
                // this size's other pictures are written.
                bool fitShown = fitter.start (recording);

                // Waits up to 500 × 10 ms, that is 5 s, for the fit's panel to appear.
                for (int wait = 0; fitShown && ! fitter.isVisible() && wait < 500; ++wait)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

                fitShown = fitShown && fitter.isVisible() && write (editor->createComponentSnapshot (editor->getLocalBounds()), folder.getChildFile ("fit" + suffix));
                // Cancelled, then waited on until it is no longer busy, so the fit has finished
                // before the change log is shown and before the next size starts another fit.
                fitter.cancel();

                while (fitter.isBusy())
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

                editor->showChangeLog (changeLog);
                const auto log = shoot (*editor, folder.getChildFile ("changelog" + suffix));

                // Checked only after every picture for this size has been attempted and the fit
                // has stopped.
                if (! (prefs && tips && about && log && fitShown))
                    return false;
            }
        }

        return true;
    }

    // The longest texts: each translation at the smallest size, the editor alone and with its preferences.
    bool shootLanguages (const juce::File& folder)
    {
        // A fresh processor for each language, whose language is set before its editor is created.
        for (const auto* code : { "fr", "es", "pt" })
        {
            CorvelProcessor processor;
            processor.getLocalisedStringsManager().setLanguage (code);
            processor.setMidiEnabled (true);
            auto editor = openEditor (processor, CorvelEditor::Theme::dark, minimum);

            if (! shoot (*editor, folder.getChildFile (juce::String ("language-") + code + "-minimum.png")))
                return false;

            editor->showPreferences();

            if (! shoot (*editor, folder.getChildFile (juce::String ("language-") + code + "-preferences-minimum.png")))
                return false;

            // The footer's longest words: its menu caption and, while learning, the stop button.
            editor->getWindowsHolder().showSettingsWindow (false, 0);
            // The footer strips are taken at the default size, not the smallest one.
            editor->setSize (standard.width, standard.height);
            auto& footer = editor->getFooter();
            const auto strip = footer.getBounds().withTop (footer.getY() - 8);

            if (! shoot (*editor, folder.getChildFile (juce::String ("language-") + code + "-footer-default.png"), strip))
                return false;

            // Learn mode is switched off again before the result is checked, so a failed picture
            // does not leave the footer learning.
            footer.setMidiLearnMode (true);
            const auto learning = shoot (*editor, folder.getChildFile (juce::String ("language-") + code + "-footer-learn-default.png"), strip);
            footer.setMidiLearnMode (false);

            if (! learning)
                return false;
        }

        return true;
    }
}

// Expects exactly one argument, the output folder; any other count exits with code 2.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: corvel_screenshots FOLDER\n";
        return 2;
    }

    // Set before any processor creates an editor, so that createEditor returns the editor cast to
    // CorvelEditor below.
    CorvelProcessor::setEditorFactory (&CorvelEditor::open);
    // A relative folder is resolved against the current working directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // A unique path in the temporary folder, used as the root of the private folder. The XDG
    // variables point into it and are set before JUCE is initialised and before any processor
    // exists.
    const auto privateRoot = juce::File::createTempFile ("corvel-screenshots");

    for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME" })
        setenv (variable, privateRoot.getChildFile (variable).getFullPathName().toRawUTF8(), 1);

    const juce::ScopedJuceInitialiser_GUI gui;
    // No update check: pictures never ask the real site.
    skelda::PluginEditor::releaseNotesURLForTests = [] { return juce::String(); };
    // Deletes the private folder on every return from main from here on, the early failures
    // included.
    const struct Cleanup
    {
        juce::File root;
        ~Cleanup() { root.deleteRecursively(); }
    } cleanup { privateRoot };

    // Succeeds when the folder already exists as well.
    if (! folder.createDirectory())
    {
        std::cerr << "corvel_screenshots: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const auto presets = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets");
    // Each picture's name prefix with its preset's path under the presets folder. The string is
    // reused below for the note and chord pictures, and the bell for the windows.
    const std::pair<const char*, const char*> shown[] { { "bell", "Metals and Bells/Church Bell.nvpreset" },
                                                        { "string", "Strings and Combs/Open A String.nvpreset" },
                                                        { "room", "Rooms and Bodies/Concert Hall.nvpreset" } };

    // For each theme: the plain editor at all three sizes, the three presets after an impulse, the
    // string tuned by one note and by a chord, then the floating windows.
    for (const auto& theme : { std::pair { "dark", CorvelEditor::Theme::dark }, std::pair { "light", CorvelEditor::Theme::light } })
    {
        {
            CorvelProcessor processor;

            for (const auto& size : { minimum, standard, maximum })
            {
                // A new editor for each size, all from the same processor.
                std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (processor.createEditor()));
                editor->setTheme (theme.second);
                editor->setSize (size.width, size.height);

                if (! write (editor->createComponentSnapshot (editor->getLocalBounds()), folder.getChildFile (juce::String (theme.first) + "-" + size.name + ".png")))
                    return 1;
            }
        }

        for (const auto& [name, path] : shown)
        {
            CorvelProcessor processor;

            if (! processor.getPresetManager().loadPresetFile (presets.getChildFile (path), nullptr))
            {
                std::cerr << "corvel_screenshots: cannot load " << path << "\n";
                return 1;
            }

            for (const auto& size : { minimum, standard })
            {
                std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (processor.createEditor()));
                editor->setTheme (theme.second);
                editor->setSize (size.width, size.height);
                // Run for each editor, so each picture shows its own 300 ms of processing.
                ring (processor, *editor);
                const auto file = folder.getChildFile (juce::String (name) + "-" + theme.first + "-" + size.name + ".png");

                if (! write (editor->createComponentSnapshot (editor->getLocalBounds()), file))
                    return 1;
            }
        }

        {
            // Note tuning on and an A2 played: the string rings on A, the note's name inside the frequency knob.
            CorvelProcessor processor;
            processor.getPresetManager().loadPresetFile (presets.getChildFile (shown[1].second), nullptr);
            processor.setNoteTuningEnabled (true);
            juce::MidiBuffer notes;
            // Note 45 is A2, on channel 1 at velocity 0.8, placed at the first sample of the first
            // block.
            notes.addEvent (juce::MidiMessage::noteOn (1, 45, 0.8f), 0);

            for (const auto& size : { minimum, standard })
            {
                std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (processor.createEditor()));
                editor->setTheme (theme.second);
                editor->setSize (size.width, size.height);
                ring (processor, *editor, notes);

                if (! shoot (*editor, folder.getChildFile (juce::String ("notes-") + theme.first + "-" + size.name + ".png")))
                    return 1;
            }
        }

        {
            // Poly and a C major triad held: the resonators ring on the three notes' series, named in the knob.
            CorvelProcessor processor;
            processor.getPresetManager().loadPresetFile (presets.getChildFile (shown[1].second), nullptr);
            processor.setNoteTuningEnabled (true);
            processor.setNoteTuningMode (CorvelProcessor::NoteTuningMode::poly);
            juce::MidiBuffer notes;

            // Notes 48, 52 and 55 are C3, E3 and G3, all three starting at the first sample.
            for (const auto note : { 48, 52, 55 })
                notes.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);

            for (const auto& size : { minimum, standard })
            {
                std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (processor.createEditor()));
                editor->setTheme (theme.second);
                editor->setSize (size.width, size.height);
                ring (processor, *editor, notes);

                if (! shoot (*editor, folder.getChildFile (juce::String ("chord-") + theme.first + "-" + size.name + ".png")))
                    return 1;
            }
        }

        // Each floating window over the editor, at the default and largest sizes. The editor is never on screen
        // here, which the windows would take for a host in the background.
        skelda::NonModalTopWindow::hostIsActive = [] { return true; };
        // Loaded with the bell. Because hostIsActive is set just above and never reset, it also
        // holds for shootPanels and shootLanguages afterward.
        CorvelProcessor processor;
        processor.getPresetManager().loadPresetFile (presets.getChildFile (shown[0].second), nullptr);
        using Kind = skelda::PluginWindowsHolder::Kind;
        const std::pair<const char*, Kind> windows[] {
            { "browser", Kind::presetsBrowser },
            { "save", Kind::savePreset },
            { "freezer", Kind::freezer },
            { "update", Kind::updatePreset },
        };

        for (const auto& size : { standard, maximum })
        {
            std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (processor.createEditor()));
            editor->setTheme (theme.second);
            editor->setSize (size.width, size.height);
            auto& holder = editor->getWindowsHolder();

            for (const auto& [name, kind] : windows)
            {
                // The update dialog needs the file of the current preset; the other windows are
                // shown by their kind alone.
                if (kind == Kind::updatePreset)
                    holder.showUpdatePresetDialog (juce::File (processor.getPresetManager().getCurrentPreset()));
                else
                    holder.showSizedWindow (kind);

                // The bank trees scan on their own thread; their results arrive through the message loop.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
                const auto file = folder.getChildFile (juce::String ("window-") + name + "-" + theme.first + "-" + size.name + ".png");
                const auto written = write (editor->createComponentSnapshot (editor->getLocalBounds()), file);
                // Hidden before the result is checked, so each picture shows a single window and a
                // failure still closes it.
                holder.getWindow (kind).setVisible (false);

                if (! written)
                    return 1;
            }
        }
    }

    // The panels come first. If they fail, the languages are skipped, and the exit code is 0 only
    // if both succeed.
    return shootPanels (folder) && shootLanguages (folder) ? 0 : 1;
}
