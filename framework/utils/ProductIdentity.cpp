#include "framework/utils/ProductIdentity.h"

#include <atomic>

namespace skelda
{
    namespace
    {
        std::atomic<const ProductIdentity*> installed { nullptr };
    }

    juce::MemoryBlock ProductIdentity::getResource (const juce::String& resourceName) const
    {
        int size = 0;
        const auto* data = getNamedResource != nullptr ? getNamedResource (resourceName.toRawUTF8(), size) : nullptr;
        return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    juce::MemoryBlock ProductIdentity::getFrameworkTable (const juce::String& code) const
    {
        return getResource ("framework_" + code + "_txt");
    }

    void ProductIdentity::install (const ProductIdentity& identity)
    {
        // Processors of one product install the same identity from several threads; the first one is kept so that
        // readers never see it change.
        const ProductIdentity* none = nullptr;
        installed.compare_exchange_strong (none, &identity);
    }

    const ProductIdentity& ProductIdentity::current()
    {
        static const ProductIdentity empty;
        const auto* identity = installed.load();
        return identity != nullptr ? *identity : empty;
    }
} // namespace skelda
