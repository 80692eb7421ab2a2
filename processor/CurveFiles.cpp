#include "processor/CurveFiles.h"

#include "framework/utils/Numbers.h"
#include "framework/utils/PlatformPaths.h"
#include "framework/utils/SafeXml.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace nv::corvel
{
    namespace
    {
        // Deeper than anyone files curves; a bound on what a strange folder tree can cost a click.
        constexpr int maxFolderDepth = 16;

        std::vector<CurveFiles::Entry> listFolder (const juce::File& folder, const juce::String& extension, int& nextId, juce::StringArray& paths,
                                                   std::set<std::string>& ancestors, int depth)
        {
            std::vector<CurveFiles::Entry> entries;
            std::error_code error;
            const auto canonical = std::filesystem::canonical (folder.getFullPathName().toStdString(), error).string();

            if (error || depth > maxFolderDepth || ! ancestors.insert (canonical).second)
                return entries;

            auto children = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
            std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });

            for (const auto& child : children)
            {
                if (child.isDirectory())
                {
                    if (auto sub = listFolder (child, extension, nextId, paths, ancestors, depth + 1); ! sub.empty())
                        entries.push_back ({ child.getFileName(), 0, std::move (sub) });
                }
                else if (child.hasFileExtension (extension))
                {
                    entries.push_back ({ child.getFileNameWithoutExtension(), nextId++, {} });
                    paths.add (child.getFullPathName());
                }
            }

            ancestors.erase (canonical);
            return entries;
        }

        juce::Result refusal (const juce::String& message, const juce::File& file)
        {
            return juce::Result::fail (message.replace ("NAME", file.getFileNameWithoutExtension()));
        }

        // Every coordinate must be a number: readState would quietly drop or zero what is not.
        bool hasSoundPointAttributes (const juce::XmlElement& curve)
        {
            int count = 0;

            for (auto* point : curve.getChildWithTagNameIterator ("point"))
            {
                if (++count > CurveFiles::maxPoints)
                    return false;

                // The curve holds floats: a double beyond their range would become infinite there.
                for (const auto* attribute : { "x", "y", "curve" })
                    if (const auto value = skelda::numbers::toDouble (point->getStringAttribute (attribute, "0"));
                        ! value.has_value() || ! std::isfinite ((float) *value))
                        return false;
            }

            return count >= 2;
        }

        // Read into a spare curve of the same ranges, so that the points are judged as the curve would hold them.
        bool loadsIntoSoundCurve (const juce::XmlElement& curve, const skelda::SkeldaFunction& function)
        {
            skelda::SkeldaFunction spare (function.getStateName(), function.xMinimum, function.xMaximum, function.xLogarithmic,
                                          function.yMinimum, function.yMaximum, function.yLogarithmic);
            spare.readState (curve);
            const auto points = spare.getPoints();

            int written = 0;

            for ([[maybe_unused]] auto* point : curve.getChildWithTagNameIterator ("point"))
                ++written;

            // Points dropped or end points added mean the file did not say what it meant.
            if (points.size() != written)
                return false;

            constexpr float tolerance = 1.0e-6f;
            const auto inRange = [] (float v) { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; };

            for (const auto& p : points)
                if (! inRange (p.x) || ! inRange (p.y))
                    return false;

            // The end points are fixed at the edges of the axis; elsewhere the curve would be extrapolated out of range.
            return points.getFirst().x <= tolerance && points.getLast().x >= 1.0f - tolerance;
        }
    }

    skelda::PresetFileManager::Options CurveFiles::makeManagerOptions (const juce::String& pluginName, const juce::String& version)
    {
        auto options = skelda::PresetFileManager::makeOptions (pluginName, version, "curves", "DesignersCurves", "curves");
        options.extension = extension;
        return options;
    }

    juce::File CurveFiles::getWindowSwitchesFolder()
    {
        return skelda::PlatformPaths::getUserDataFolder().getChildFile ("nuvara");
    }

    bool CurveFiles::wantsSeparateSaveWindow (const juce::File& switchesFolder)
    {
        return switchesFolder.getChildFile ("forceWindows1.txt").exists() && ! switchesFolder.getChildFile ("forceWindows0.txt").exists();
    }

    std::vector<CurveFiles::Entry> CurveFiles::list (const juce::File& folder, const juce::String& fileExtension, int& nextId, juce::StringArray& paths)
    {
        if (folder == juce::File() || ! folder.isDirectory())
            return {};

        std::set<std::string> ancestors;
        return listFolder (folder, fileExtension, nextId, paths, ancestors, 0);
    }

    juce::Result CurveFiles::load (const skelda::PresetFileManager& manager, const juce::File& file, skelda::SkeldaFunction& function,
                                   juce::UndoManager* undoManager)
    {
        if (file == juce::File() || ! file.exists())
            return refusal (TRANS ("The curve file \"NAME\" no longer exists."), file);

        // The manager refuses what is not a regular file, too large, not XML or not this plug-in's.
        const auto root = manager.isValidPresetFile (file) ? skelda::parseXmlFile (file) : nullptr;

        // A curve file holds one curve; a preset, holding the parameters and all three curves, is not one.
        const auto* curve = root != nullptr && root->getNumChildElements() == 1 ? skelda::SkeldaFunction::findCurveElement (*root, function.getStateName())
                                                                                : nullptr;

        if (curve == nullptr)
            return refusal (TRANS ("\"NAME\" is not a curve file: nothing was loaded."), file);

        if (! hasSoundPointAttributes (*curve) || ! loadsIntoSoundCurve (*curve, function))
            return refusal (TRANS ("The curve file \"NAME\" holds damaged points: nothing was loaded."), file);

        function.loadStateWithUndo (*curve, undoManager);
        return juce::Result::ok();
    }
} // namespace nv::corvel
