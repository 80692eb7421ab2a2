#include "framework/lookandfeel/SharedFonts.h"

#include "CorvelBinaryData.h"

#include <memory>

namespace skelda
{
    namespace
    {
        struct Typefaces
        {
            juce::Typeface::Ptr regular, bold, mono;
        };

        struct Shared
        {
            juce::SpinLock lock;
            std::unique_ptr<Typefaces> typefaces;
            int instances = 0;
            int creations = 0;
        };

        Shared& shared()
        {
            static Shared s;
            return s;
        }

        juce::Typeface::Ptr fromMemory (const char* data, int size)
        {
            return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        }
    } // namespace

    SharedFonts::SharedFonts()
    {
        auto& s = shared();
        const juce::SpinLock::ScopedLockType sl (s.lock);

        if (s.instances++ == 0)
        {
            s.typefaces = std::make_unique<Typefaces>();
            s.typefaces->regular = fromMemory (CorvelBinaryData::MontserratRegular_ttf, CorvelBinaryData::MontserratRegular_ttfSize);
            s.typefaces->bold = fromMemory (CorvelBinaryData::MontserratBold_ttf, CorvelBinaryData::MontserratBold_ttfSize);
            s.typefaces->mono = fromMemory (CorvelBinaryData::NotoMonoRegular_ttf, CorvelBinaryData::NotoMonoRegular_ttfSize);
            ++s.creations;
        }

        regular = s.typefaces->regular;
        bold = s.typefaces->bold;
        mono = s.typefaces->mono;
    }

    SharedFonts::~SharedFonts()
    {
        regular = bold = mono = nullptr;

        auto& s = shared();
        const juce::SpinLock::ScopedLockType sl (s.lock);

        if (--s.instances == 0)
            s.typefaces.reset();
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
