#pragma once

#include "plugin/gui/CorvelEditor.h"
#include "plugin/gui/CorvelMainComponent.h"
#include "processor/CorvelProcessor.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace testing_support
{
    /** Private preference and data folders for one test, so that no test sees another's or the user's settings. */
    struct PrivateFolders
    {
        PrivateFolders()
            : root (juce::File::createTempFile ("corvel-gui")),
              environment ({ { "XDG_CONFIG_HOME", (root.getFullPathName() + "/config").toStdString() },
                             { "XDG_DATA_HOME", (root.getFullPathName() + "/data").toStdString() },
                             { "XDG_DATA_DIRS", (root.getFullPathName() + "/system").toStdString() } })
        {
            root.getChildFile ("config").createDirectory();
            root.getChildFile ("data").createDirectory();
        }

        ~PrivateFolders() { root.deleteRecursively(); }

        juce::File root;
        ScopedEnvironment environment;
    };

    /** Counts the change gestures the host is told about. */
    struct GestureCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.add (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.add (index); }
        juce::Array<int> begins, ends;
    };

    /** Finds a descendant component by name, or null. */
    inline juce::Component* findChild (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;

            if (auto* found = findChild (*child, name))
                return found;
        }

        return nullptr;
    }

    inline void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Runs the message loop until done holds or the time is up; what a slow machine delivers late still arrives. */
    template <typename Predicate>
    bool waitFor (Predicate&& done, int timeoutMs = 30000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done() && juce::Time::getMillisecondCounter() < end)
            runMessageLoop (10);

        return done();
    }

    /** Runs the message loop until every message posted before the call has been delivered: the queue is first in,
        first out, so a message posted now arrives after them. What they post in turn may still be waiting. */
    inline bool deliverPostedMessages (int timeoutMs = 30000)
    {
        // Shared, so that a delivery after a timeout finds it still there.
        const auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        return waitFor ([&delivered] { return *delivered; }, timeoutMs);
    }

    /** Mouse input through the editor's window, as the windowing system delivers it. */
    struct MouseDriver
    {
        explicit MouseDriver (juce::Component& window) : top (window) {}

        void move (juce::Component& c, juce::Point<float> p) { send (c, p, {}); }
        void down (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { send (c, p, mods); }
        void drag (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { send (c, p, mods); }
        void up (juce::Component& c, juce::Point<float> p) { send (c, p, {}); }
        void click (juce::Component& c, juce::Point<float> p)
        {
            down (c, p);
            up (c, p);
        }

        void send (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
        {
            auto* peer = top.getPeer();
            ASSERT_NE (peer, nullptr) << "the window is not on the desktop";
            // The window's own coordinates carry the desktop's scale.
            const auto inPeer = top.getLocalPoint (&c, p) * juce::Desktop::getInstance().getGlobalScaleFactor();
            time += 50;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        }

        juce::Component& top;
        juce::int64 time = juce::Time::currentTimeMillis();
    };

    /** A real processor with its editor on the desktop, in private folders. */
    struct EditorHarness
    {
        EditorHarness() { open(); }
        ~EditorHarness() { close(); }

        void open()
        {
            editor.reset (dynamic_cast<nv::corvel::CorvelEditor*> (processor.createEditor()));

            if (onOpen)
                onOpen (*editor);

            editor->addToDesktop (0); // as a host embeds it: no frame of its own
            editor->setTopLeftPosition (40, 40);
            editor->setVisible (true);
            runMessageLoop (50);
        }

        void close() { editor.reset(); }

        /** The editor made again with its texts in `language`, as a user sees it after choosing the language. */
        void reopenIn (const juce::String& language)
        {
            processor.getLocalisedStringsManager().setLanguage (language);
            close();
            open();
        }

        /** The editor `width` wide, at its own ratio. */
        void setWidth (int width) { editor->setSize (width, juce::roundToInt (width * 670.0 / 640.0)); }

        /** Whether the editor shows what the processor holds now. The widgets follow their parameters on the editor's
            timer, the curve editors their points through the message queue, and the constraint's controls its switch
            on the panel's timer. */
        bool showsCurrentState()
        {
            for (auto* w : editor->getWidgets())
                if (w->isUpdatePending())
                    return false;

            auto& main = editor->getMainComponent();

            for (auto view : { nv::corvel::CorvelMainComponent::densityView, nv::corvel::CorvelMainComponent::decayView, nv::corvel::CorvelMainComponent::gainsView })
                if (main.getCurveView (view).getFunctionEditor().isUpdatePending())
                    return false;

            const bool constraintOn = processor.getParams().constraintActive->getValue() > 0.5;
            return main.getConstraintPanel().getInharmonicityFader().isEnabled() == constraintOn;
        }

        MouseDriver mouse() { return MouseDriver (*editor); }
        juce::Component& child (const juce::String& name)
        {
            auto* c = findChild (*editor, name);
            EXPECT_NE (c, nullptr) << name;
            return c != nullptr ? *c : *editor;
        }

        const juce::ScopedJuceInitialiser_GUI gui;
        PrivateFolders folders;
        nv::corvel::CorvelProcessor processor;
        std::unique_ptr<nv::corvel::CorvelEditor> editor;
        /** Runs on each editor the harness opens, before any message has reached it. */
        std::function<void (nv::corvel::CorvelEditor&)> onOpen;
    };
}
