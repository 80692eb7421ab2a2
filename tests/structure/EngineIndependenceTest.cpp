/*
 * Scans every regular file under the engine's folders line by line and fails once per line that
 * includes a JUCE interface module or an interface-side header, reporting its path, line number
 * and text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

// The engine builds and runs headless (tests, the command-line renderer): nothing in it may reach for the interface.
TEST (Structure, TheEngineIncludesNoInterfaceCode)
{
    namespace fs = std::filesystem;
    const fs::path root { CORVEL_SOURCE_DIR };
    // Anchored at the line start but allowing spaces and "# include", with quotes or angle
    // brackets; only the prefix must match, so "plugin/Editor.h" is caught.
    const std::regex guiInclude { R"(^\s*#\s*include\s*[<"](juce_gui_basics|juce_gui_extra|juce_audio_utils|juce_opengl|framework/gui/|framework/lookandfeel/|plugin/))" };
    std::vector<std::string> offenders;
    int filesRead = 0;

    for (const auto* folder : { "dsp", "processor", "framework/params", "framework/state", "framework/services" })
    {
        for (const auto& entry : fs::recursive_directory_iterator (root / folder))
        {
            // Every regular file is read, not just sources.
            if (! entry.is_regular_file())
                continue;

            std::ifstream in (entry.path());
            std::string line;
            ++filesRead;

            // Numbering starts at 1, as editors count lines.
            for (int number = 1; std::getline (in, line); ++number)
                if (std::regex_search (line, guiInclude))
                    offenders.push_back (fs::relative (entry.path(), root).string() + ":" + std::to_string (number) + ": " + line);
        }
    }

    // Guards against a scan that passes only because it saw almost nothing.
    EXPECT_GT (filesRead, 40) << "the engine's folders were not found under " << root;

    for (const auto& o : offenders)
        ADD_FAILURE() << o;
}
