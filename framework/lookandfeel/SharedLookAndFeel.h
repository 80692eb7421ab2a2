/*
 * Reference-counts one process-wide T for each template argument. The first handle constructs the
 * instance and makes it JUCE's default look-and-feel, and later handles point at the same object.
 * Destroying the last handle clears the default before deleting the instance. The count, instance
 * and lock are function-local statics, so each T has its own set.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace skelda
{
    /** Handle on one process-wide T that is JUCE's default look-and-feel while at least one handle lives. */
    template <typename T>
    class SharedLookAndFeel
    {
    public:
        SharedLookAndFeel()
        {
            const juce::SpinLock::ScopedLockType sl (getLock());

            // Post-increment: only the handle that moves the count from 0 to 1 builds the instance
            // and installs it.
            if (getCount()++ == 0)
            {
                getInstance() = std::make_unique<T>();
                juce::LookAndFeel::setDefaultLookAndFeel (getInstance().get());
            }

            lookAndFeel = getInstance().get();
        }

        ~SharedLookAndFeel()
        {
            const juce::SpinLock::ScopedLockType sl (getLock());

            if (--getCount() == 0)
            {
                // The default is cleared before the reset, so JUCE is never left pointing at a
                // deleted look-and-feel.
                juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
                getInstance().reset();
            }
        }

        T& get() noexcept { return *lookAndFeel; }
        T* operator->() noexcept { return lookAndFeel; }

        /** Number of live handles in the process. */
        static int getUseCount()
        {
            const juce::SpinLock::ScopedLockType sl (getLock());
            return getCount();
        }

    private:
        static juce::SpinLock& getLock()
        {
            static juce::SpinLock lock;
            return lock;
        }

        static int& getCount()
        {
            static int count = 0;
            return count;
        }

        static std::unique_ptr<T>& getInstance()
        {
            static std::unique_ptr<T> instance;
            return instance;
        }

        T* lookAndFeel = nullptr;

        JUCE_DECLARE_NON_COPYABLE (SharedLookAndFeel)
    };
} // namespace skelda
