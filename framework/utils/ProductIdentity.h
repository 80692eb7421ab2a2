#pragma once

#include <juce_core/juce_core.h>

namespace skelda
{
    /** Who the framework works for: the maker's and product's names behind every folder, file and root tag, and the
        product's embedded resources (fonts, the framework's translation tables). The product installs it once per
        process, before its processor or editor uses the framework. */
    struct ProductIdentity
    {
        juce::String maker;
        juce::String product;
        /** Of preset files, with its dot. */
        juce::String presetExtension;

        /** The product's embedded data by resource name (JUCE's generated getNamedResource); nullptr when absent. */
        const char* (*getNamedResource) (const char* resourceName, int& dataSizeInBytes) = nullptr;

        /** Resource names of the editor's typefaces. */
        juce::String regularTypeface, boldTypeface, monoTypeface;

        /** The maker's and the product's folder below each base folder: "<maker>/<product>". */
        juce::String folderName() const { return maker + "/" + product; }

        /** An embedded resource's bytes; empty when the product has none of that name. */
        juce::MemoryBlock getResource (const juce::String& resourceName) const;

        /** The framework's translation table of a language code, a resource named "framework_<code>_txt". */
        juce::MemoryBlock getFrameworkTable (const juce::String& code) const;

        /** Makes this the process's identity. The first installed identity stays: it must outlive every user. */
        static void install (const ProductIdentity& identity);

        /** The installed identity; an empty one (no names, no resources) before any is installed. */
        static const ProductIdentity& current();
    };
} // namespace skelda
