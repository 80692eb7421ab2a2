// What linking cannot see: the build keeps each layer from calling code above it, but an include of a JUCE interface
// module, a product header inside the framework or a product name written into it would still compile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace
{
    namespace fs = std::filesystem;

    const fs::path root { CORVEL_SOURCE_DIR };

    struct Line
    {
        std::string where, text;
    };

    // Every line of the sources (and build files) below the folders, each with its file and line number.
    std::vector<Line> linesBelow (std::initializer_list<const char*> folders, bool withBuildFiles = false)
    {
        std::vector<Line> lines;

        for (const auto* folder : folders)
        {
            for (const auto& entry : fs::recursive_directory_iterator (root / folder))
            {
                const auto ext = entry.path().extension();
                const auto isBuildFile = entry.path().filename() == "CMakeLists.txt";

                if (! entry.is_regular_file() || ! (ext == ".cpp" || ext == ".h" || (withBuildFiles && isBuildFile)))
                    continue;

                std::ifstream in (entry.path());
                std::string text;

                for (int number = 1; std::getline (in, text); ++number)
                    lines.push_back ({ fs::relative (entry.path(), root).string() + ":" + std::to_string (number), text });
            }
        }

        return lines;
    }

    std::vector<std::string> offending (const std::vector<Line>& lines, const std::regex& rule)
    {
        std::vector<std::string> found;

        for (const auto& line : lines)
            if (std::regex_search (line.text, rule))
                found.push_back (line.where + ": " + line.text);

        return found;
    }

    const std::regex anyInclude { R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])" };
} // namespace

// The engine builds and runs headless (tests, the command-line renderer): nothing in it may reach for the interface.
TEST (Layering, TheEngineIncludesNoInterfaceCode)
{
    const auto lines = linesBelow ({ "dsp", "processor", "framework/utils", "framework/state", "framework/params",
                                     "framework/services", "framework/dsp", "framework/processor" });
    const std::regex guiInclude { R"(^\s*#\s*include\s*[<"](juce_gui_basics|juce_gui_extra|juce_audio_utils|juce_opengl|framework/gui/|framework/lookandfeel/|plugin/))" };

    EXPECT_GT (lines.size(), 4000u) << "the engine's folders were not found under " << root;

    for (const auto& o : offending (lines, guiInclude))
        ADD_FAILURE() << o;
}

// The framework serves any product: the product hands it its names, files and embedded data (ProductIdentity).
TEST (Layering, TheFrameworkNamesNoProduct)
{
    const auto lines = linesBelow ({ "framework" }, true);
    const std::regex productInclude { R"(^\s*#\s*include\s*[<"](dsp/|processor/|plugin/|tools/|\w*BinaryData\.h))" };
    const std::regex productName { R"(Nuvara|corvel|\.nvpreset)", std::regex::icase };

    EXPECT_GT (lines.size(), 10000u) << "the framework was not found under " << root;

    for (const auto& o : offending (lines, productInclude))
        ADD_FAILURE() << o;

    for (const auto& o : offending (lines, productName))
        ADD_FAILURE() << o;
}

// Inside the framework's engine side each folder uses only those before it, so that none of them forms a cycle.
TEST (Layering, FrameworkFoldersIncludeOnlyEarlierFolders)
{
    const std::vector<std::string> order { "utils", "state", "params", "services", "dsp", "processor" };

    for (size_t i = 0; i < order.size(); ++i)
    {
        const auto folder = "framework/" + order[i];
        const auto lines = linesBelow ({ folder.c_str() });
        EXPECT_FALSE (lines.empty()) << folder;

        for (const auto& line : lines)
        {
            std::smatch include;

            if (! std::regex_search (line.text, include, anyInclude) || ! include[1].str().starts_with ("framework/"))
                continue;

            const auto used = include[1].str().substr (10, include[1].str().find ('/', 10) - 10);
            const auto position = std::find (order.begin(), order.end(), used);

            if (position == order.end() || position > order.begin() + (std::ptrdiff_t) i)
                ADD_FAILURE() << line.where << ": framework/" << order[i] << " uses framework/" << used;
        }
    }
}
