#include "framework/lookandfeel/SharedFonts.h"

#include "CorvelBinaryData.h"

namespace skelda
{
    namespace
    {
        juce::Typeface::Ptr fromMemory (const char* data, int size)
        {
            return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        }

        // Kept until JUCE shuts down rather than until the last look-and-feel goes: JUCE's text and glyph caches hold
        // fonts beyond the editor, so typefaces made afresh at each editor opening would pile up behind them.
        struct Typefaces : private juce::DeletedAtShutdown
        {
            Typefaces();
            ~Typefaces() override;

            juce::Typeface::Ptr regular { fromMemory (CorvelBinaryData::MontserratRegular_ttf, CorvelBinaryData::MontserratRegular_ttfSize) };
            juce::Typeface::Ptr bold { fromMemory (CorvelBinaryData::MontserratBold_ttf, CorvelBinaryData::MontserratBold_ttfSize) };
            juce::Typeface::Ptr mono { fromMemory (CorvelBinaryData::NotoMonoRegular_ttf, CorvelBinaryData::NotoMonoRegular_ttfSize) };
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

        Typefaces::Typefaces() { ++shared().creations; }

        Typefaces::~Typefaces()
        {
            auto& s = shared();
            const juce::SpinLock::ScopedLockType sl (s.lock);
            if (s.typefaces == this)
                s.typefaces = nullptr;
        }
    } // namespace

    SharedFonts::SharedFonts()
    {
        auto& s = shared();
        const juce::SpinLock::ScopedLockType sl (s.lock);
        ++s.instances;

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
