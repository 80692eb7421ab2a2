#include "framework/state/PresetFileSystem.h"

#include <filesystem>

namespace skelda
{
    juce::File PresetFileSystem::normalised (const juce::File& file)
    {
        if (file == juce::File())
            return {};

        const auto path = std::filesystem::path (file.getFullPathName().toStdString()).lexically_normal();
        return juce::File (juce::String::fromUTF8 (path.string().c_str()));
    }

    bool PresetFileSystem::isUnder (const juce::File& file, const juce::File& root)
    {
        return root != juce::File() && normalised (file).isAChildOf (normalised (root));
    }

    bool PresetFileSystem::isRegularFileOfPresetSize (const juce::File& file)
    {
        // Presets are a few kilobytes; anything far larger is not one and would only cost memory to parse.
        constexpr std::uintmax_t maxPresetFileBytes = 16 * 1024 * 1024;

        // Only regular files are read: a FIFO would block a scan for ever and a device such as /dev/zero never ends.
        const std::filesystem::path path (file.getFullPathName().toStdString());
        std::error_code error;

        if (! std::filesystem::is_regular_file (path, error) || error)
            return false;

        const auto size = std::filesystem::file_size (path, error);
        return ! error && size <= maxPresetFileBytes;
    }

    // A crash or a full disk leaves the old file whole.
    juce::Result PresetFileSystem::replaceAtomically (const juce::File& target, const juce::String& text)
    {
        const auto fail = [&target] (const juce::String& why) {
            return juce::Result::fail ("Could not write " + target.getFullPathName() + ": " + why);
        };

        if (const auto created = target.getParentDirectory().createDirectory(); created.failed())
            return fail (created.getErrorMessage());

        const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        const auto numBytes = text.getNumBytesAsUTF8();

        {
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk())
                return fail (out.getStatus().getErrorMessage());

            out.write (text.toRawUTF8(), numBytes);
            out.flush();

            if (out.getStatus().failed())
                return fail (out.getStatus().getErrorMessage());
        }

        // A short write does not always set the stream's status.
        if (temporary.getFile().getSize() != static_cast<juce::int64> (numBytes))
            return fail ("the disk may be full");

        if (! temporary.overwriteTargetFileWithTemporary())
            return fail ("the file could not be replaced");

        return juce::Result::ok();
    }

    juce::Result PresetFileSystem::checkName (const juce::String& name, const juce::String& extension)
    {
        // A name of blanks only would list as an empty row.
        if (name.trim().isEmpty())
            return juce::Result::fail (TRANS ("A name cannot be empty."));

        if (name == "." || name == "..")
            return juce::Result::fail (TRANS ("A name cannot be \".\" or \"..\"."));

        for (const auto* separator : { "/", "\\" })
            if (name.contains (separator))
                return juce::Result::fail (TRANS ("A name cannot contain \"SEP\".").replace ("SEP", separator));

        // Hidden files are never listed.
        if (name.startsWithChar ('.'))
            return juce::Result::fail (TRANS ("A name cannot start with \".\"."));

        for (auto c : name)
            if (c < 0x20 || c == 0x7f)
                return juce::Result::fail (TRANS ("A name cannot contain control characters."));

        // The whole file name must fit the file systems' 255 bytes; the temporary sibling a save writes first adds
        // about 25 more, which maxNameBytes leaves room for.
        const auto limit = juce::jmin (maxNameBytes, (size_t) juce::jmax (0, 255 - (int) extension.getNumBytesAsUTF8()));

        if (name.getNumBytesAsUTF8() > limit)
            return juce::Result::fail (TRANS ("A name cannot be longer than NUM bytes.").replace ("NUM", juce::String ((int) limit)));

        return juce::Result::ok();
    }
} // namespace skelda
