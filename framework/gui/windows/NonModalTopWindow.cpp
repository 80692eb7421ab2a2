#include "framework/gui/windows/NonModalTopWindow.h"

#include "framework/gui/editor/HostActivity.h"

namespace skelda
{
    std::function<bool()> NonModalTopWindow::hostIsActive;

    NonModalTopWindow::NonModalTopWindow (const juce::String& title, juce::Colour background, juce::Component* contentComponent,
                                          juce::Component* centreAroundComponent, bool hideInactive, juce::Component* toDisable)
        // Never on the desktop: the creators make every window a child of the editor at once.
        : juce::DialogWindow (title, background, false, false),
          content (contentComponent), componentToDisable (toDisable), centreAround (centreAroundComponent),
          hideWhenInactive (hideInactive)
    {
        setTitleBarHeight (20);
        setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, true);

        if (contentComponent != nullptr)
            setContentNonOwned (contentComponent, false);

        setColour (juce::ResizableWindow::backgroundColourId, background);
        setOpaque (false);
    }

    NonModalTopWindow::~NonModalTopWindow()
    {
        stopTimer();

        // Hidden while still a child, so that a component this window disabled is enabled again.
        if (shown)
            setVisible (false);
    }

    void NonModalTopWindow::setContentInsets (juce::BorderSize<int> insets)
    {
        contentInsets = insets;
        resized();
    }

    juce::BorderSize<int> NonModalTopWindow::getContentComponentBorder()
    {
        auto border = juce::DialogWindow::getContentComponentBorder();
        return { border.getTop() + contentInsets.getTop(), border.getLeft() + contentInsets.getLeft(),
                 border.getBottom() + contentInsets.getBottom(), border.getRight() + contentInsets.getRight() };
    }

    void NonModalTopWindow::setVisible (bool shouldBeVisible)
    {
        if (shouldBeVisible)
        {
            if (! (shown && isVisible()))
            {
                if (hideWhenInactive)
                    setAlwaysOnTop (true);

                if (auto* c = centreAround.get())
                    centreAroundComponent (c, getWidth(), getHeight());

                enableOthers (false);
                setEnabled (true);
                shown = true;
                juce::DialogWindow::setVisible (true);

                // Only a shown window has anything to follow: hidden ones wake nobody up.
                if (hideWhenInactive)
                    startTimer (61);
            }

            toFront (true);
            grabKeyboardFocus();
            return;
        }

        if (! isVisible() && ! shown)
            return;

        if (hideWhenInactive)
            setAlwaysOnTop (false);

        shown = false;
        stopTimer();
        juce::DialogWindow::setVisible (false);
        enableOthers (true);
    }

    namespace
    {
        void repaintTree (juce::Component& c)
        {
            c.repaint();

            for (auto* child : c.getChildren())
                repaintTree (*child);
        }
    } // namespace

    void setEnabledAndRepaint (juce::Component& c, bool enabled)
    {
        c.setEnabled (enabled);
        repaintTree (c);
    }

    void NonModalTopWindow::enableOthers (bool enable)
    {
        auto* target = componentToDisable.get();

        if (target == nullptr)
            return;

        if (! target->isParentOf (this))
        {
            setEnabledAndRepaint (*target, enable);
            return;
        }

        for (auto* child : target->getChildren())
        {
            if (enable)
                setEnabledAndRepaint (*child, true);
            else if (child != this && ! child->isParentOf (this) && child->getName() != "dialogWorkaroundTb")
                setEnabledAndRepaint (*child, false);
        }
    }

    void NonModalTopWindow::closeButtonPressed()
    {
        setVisible (false);
        closeListeners.call ([this] (Listener& l) { l.windowCloseButtonPressed (this); });
    }

    void NonModalTopWindow::activeWindowStatusChanged()
    {
        juce::DialogWindow::activeWindowStatusChanged();

        // A title bar's buttons work only while their window holds the keyboard focus, and one inside the editor loses
        // it easily: a window opened from a menu, once shown, sees the focus go back to the button that opened the
        // menu. The first click on the cross would only take the focus back.
        if (auto* close = getCloseButton())
            close->setEnabled (true);
    }

    void NonModalTopWindow::timerCallback()
    {
        if (! shown)
            return;

        const bool active = hostIsActive ? hostIsActive() : isHostApplicationActive();

        if (! active && isVisible())
            juce::DialogWindow::setVisible (false);
        else if (active && ! isVisible())
            juce::DialogWindow::setVisible (true);
    }
}
