/*
 * Loads the product's regular, bold and mono typefaces once per process and gives each SharedFonts
 * object references to them. A function-local Shared record, guarded by one spin lock, holds the
 * current Typefaces, the number of live SharedFonts and the number of creations. The first
 * constructor that finds no Typefaces creates them, and JUCE's DeletedAtShutdown deletes them at
 * shutdown, when their destructor clears the record. Destroying the last SharedFonts only lowers
 * the count and leaves the typefaces loaded.
 */
#include "framework/lookandfeel/SharedFonts.h"

#include "framework/utils/ProductIdentity.h"

namespace skelda
{
    namespace
    {
        // A product without that typeface gets JUCE's default font.
        juce::Typeface::Ptr embedded (const juce::String& resourceName)
        {
            const auto data = ProductIdentity::current().getResource (resourceName);
            // An empty resource yields a null pointer, so the matching SharedFonts getter returns
            // null.
            return data.isEmpty() ? nullptr : juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        }

        // Kept until JUCE shuts down rather than until the last look-and-feel goes: JUCE's text and glyph caches hold
        // fonts beyond the editor, so typefaces made afresh at each editor opening would pile up behind them.
        struct Typefaces : private juce::DeletedAtShutdown
        {
            Typefaces();
            ~Typefaces() override;

            juce::Typeface::Ptr regular { embedded (ProductIdentity::current().regularTypeface) };
            juce::Typeface::Ptr bold { embedded (ProductIdentity::current().boldTypeface) };
            juce::Typeface::Ptr mono { embedded (ProductIdentity::current().monoTypeface) };
        };

        struct Shared
        {
            juce::SpinLock lock;
            Typefaces* typefaces = nullptr;
            int instances = 0;
            int creations = 0;
        };

        Shared& shared()
        {
            static Shared s;
            return s;
        }

        // Increments without taking the lock, because it runs only inside the SharedFonts
        // constructor, which already holds it, and a JUCE SpinLock cannot be entered twice by one
        // thread. A second creation shows that the typefaces were rebuilt after shutdown cleared
        // them.
        Typefaces::Typefaces() { ++shared().creations; }

        Typefaces::~Typefaces()
        {
            auto& s = shared();
            const juce::SpinLock::ScopedLockType sl (s.lock);
            // Clearing the record makes the next SharedFonts constructor build new typefaces
            // rather than point at deleted ones.
            if (s.typefaces == this)
                s.typefaces = nullptr;
        }
    } // namespace

    SharedFonts::SharedFonts()
    {
        auto& s = shared();
        const juce::SpinLock::ScopedLockType sl (s.lock);
        ++s.instances;

        // Because construction happens under the lock, a second thread arriving meanwhile waits
        // and then shares this set instead of building its own.
        if (s.typefaces == nullptr)
            s.typefaces = new Typefaces();

        regular = s.typefaces->regular;
        bold = s.typefaces->bold;
        mono = s.typefaces->mono;
    }

    SharedFonts::~SharedFonts()
    {
        auto& s = shared();
        const juce::SpinLock::ScopedLockType sl (s.lock);
        --s.instances;
    }

    int SharedFonts::getInstanceCount()
    {
        auto& s = shared();
        const juce::SpinLock::ScopedLockType sl (s.lock);
        return s.instances;
    }

    int SharedFonts::getCreationCount()
    {
        auto& s = shared();
        const juce::SpinLock::ScopedLockType sl (s.lock);
        return s.creations;
    }

    bool SharedFonts::areTypefacesLoaded()
    {
        auto& s = shared();
        const juce::SpinLock::ScopedLockType sl (s.lock);
        return s.typefaces != nullptr;
    }
} // namespace skelda
