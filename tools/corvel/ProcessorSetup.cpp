/*
 * Turns command-line options into a ProcessorSetup and applies it to a processor. fromArguments
 * checks only the shape of each option and resolves paths against the working directory. applyTo
 * then loads a preset, a state file, curve files and single parameter values in that order, so
 * later steps override earlier ones. It stops at the first failure, with earlier steps already
 * applied. findPreset, bankOf and setParameter resolve preset names, classify preset files and
 * parse one ID=VALUE.
 */
#include "corvel/ProcessorSetup.h"
#include "framework/utils/SafeXml.h"

#include "corvel/NameMatch.h"

#include <cstring>

namespace nv::corvel::cli
{
    // The options that take a value.
    const juce::StringArray ProcessorSetup::valueOptions { "--preset", "--state", "--curve", "--set" };

    namespace
    {
        // Maps a kind to one of the builder's three functions, or null for any other kind;
        // fromArguments admits only these three names.
        skelda::SkeldaFunction* curveNamed (CorvelProcessor& processor, const juce::String& kind)
        {
            auto& builder = processor.getSpectrumBuilder();

            if (kind == "density")
                return &builder.getDensityFunction();
            if (kind == "decay")
                return &builder.getDecayFunction();
            if (kind == "amplitude")
                return &builder.getAmplitudeFunction();

            return nullptr;
        }

        juce::Result loadCurve (CorvelProcessor& processor, const juce::String& kind, const juce::File& file)
        {
            auto* function = curveNamed (processor, kind);

            if (! file.existsAsFile())
                return juce::Result::fail ("no such curve file: " + file.getFullPathName());

            const auto root = skelda::parseXmlFile (file);
            // The element sought is named after the kind plus "Function", for example
            // decayFunction for --curve decay=FILE.
            const auto* element = root != nullptr ? skelda::SkeldaFunction::findCurveElement (*root, kind + "Function") : nullptr;

            if (element == nullptr)
                return juce::Result::fail (file.getFullPathName() + " holds no curve");

            // A curve needs its two end points; a load that kept fewer would leave nothing to evaluate.
            int points = 0;

            for (auto* p : element->getChildWithTagNameIterator ("point"))
                points += p != nullptr ? 1 : 0;

            if (points < 2)
                return juce::Result::fail (file.getFullPathName() + " holds a curve with fewer than two points");

            function->loadStateWithUndo (*element, nullptr);
            return juce::Result::ok();
        }

        juce::Result loadState (CorvelProcessor& processor, const juce::File& file)
        {
            juce::MemoryBlock data;

            if (! file.existsAsFile() || ! file.loadFileAsData (data))
                return juce::Result::fail ("cannot read state file " + file.getFullPathName());

            const auto tag = processor.getStateRootTag();

            // A binary state is parsed only to check its root tag; the original bytes are then
            // passed to setStateInformation.
            if (data.getSize() >= 4 && std::memcmp (data.getData(), "VC2!", 4) == 0)
            {
                const auto xml = skelda::PluginProcessor::parseStateBlock (data.getData(), static_cast<int> (data.getSize()));

                if (xml == nullptr || xml->getTagName() != tag)
                    return juce::Result::fail (file.getFullPathName() + " is a damaged state or the state of another plug-in");

                processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
                return juce::Result::ok();
            }

            const auto text = skelda::utf8Text (data.getData(), data.getSize());
            const auto xml = text.has_value() ? skelda::parseXmlText (*text) : nullptr;

            if (xml == nullptr || xml->getTagName() != tag)
                return juce::Result::fail (file.getFullPathName() + " is not a " + tag + " state or clipboard text");

            if (xml->hasAttribute ("pluginEditorWidth"))
            {
                // A host state document saved as text: restore it as the host would.
                juce::MemoryBlock block;
                juce::AudioProcessor::copyXmlToBinary (*xml, block);
                processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            }
            else
            {
                // Any other text with the right tag, such as clipboard state, is loaded as preset
                // content.
                processor.getPresetManager().loadFromXml (*xml, {});
            }

            return juce::Result::ok();
        }
    }

    juce::Result ProcessorSetup::fromArguments (const Arguments& args, const juce::File& workingDirectory, ProcessorSetup& setup)
    {
        setup.preset = args.get ("--preset");

        if (args.has ("--state"))
            setup.state = workingDirectory.getChildFile (args.get ("--state"));

        for (const auto& curve : args.getAll ("--curve"))
        {
            // Each --curve is KIND=FILE, for example decay=tail.xml. The kind must be density,
            // decay or amplitude, and the file is not checked until applyTo.
            const auto kind = curve.upToFirstOccurrenceOf ("=", false, false);

            if (! curve.containsChar ('=') || ! juce::StringArray { "density", "decay", "amplitude" }.contains (kind))
                return juce::Result::fail ("--curve takes density=FILE, decay=FILE or amplitude=FILE, not " + curve);

            setup.curves.emplace_back (kind, workingDirectory.getChildFile (curve.fromFirstOccurrenceOf ("=", false, false)));
        }

        for (const auto& value : args.getAll ("--set"))
        {
            // Only the shape is checked here: an = is required and the id before it may not be
            // empty. The id and value are checked by setParameter when applied.
            if (! value.containsChar ('=') || value.startsWithChar ('='))
                return juce::Result::fail ("--set takes ID=VALUE, not " + value);

            setup.values.add (value);
        }

        return juce::Result::ok();
    }

    juce::Result ProcessorSetup::applyTo (CorvelProcessor& processor) const
    {
        // Preset paths here resolve against the current working directory, not the directory
        // passed to fromArguments.
        const auto cwd = juce::File::getCurrentWorkingDirectory();

        if (preset.isNotEmpty())
        {
            juce::File file;

            if (auto found = findPreset (processor.getPresetManager(), preset, cwd, file); found.failed())
                return found;

            // Loaded as content, not made current: batch renders leave the user's recent-presets list alone.
            const auto xml = skelda::parseXmlFile (file);

            if (xml == nullptr)
                return juce::Result::fail ("cannot read preset " + file.getFullPathName());

            processor.getPresetManager().loadFromXml (*xml, {});
        }

        // A default File means no --state was given.
        if (state != juce::File())
            if (auto loaded = loadState (processor, state); loaded.failed())
                return loaded;

        for (const auto& [kind, file] : curves)
            if (auto loaded = loadCurve (processor, kind, file); loaded.failed())
                return loaded;

        for (const auto& value : values)
            if (auto set = setParameter (processor, value); set.failed())
                return set;

        return juce::Result::ok();
    }

    juce::Result findPreset (skelda::PresetFileManager& presets, const juce::String& nameOrPath, const juce::File& workingDirectory, juce::File& file)
    {
        // The argument is treated as a path when such a file exists or when it looks like a path.
        // That means ending in the preset extension or starting with /, ./ or ../. A path-like
        // argument with no file behind it fails instead of falling back to a name search.
        const auto asFile = workingDirectory.getChildFile (nameOrPath);
        const bool looksLikePath = nameOrPath.endsWithIgnoreCase (presets.getExtension()) || nameOrPath.startsWithChar ('/')
                                   || nameOrPath.startsWith ("./") || nameOrPath.startsWith ("../");

        if (asFile.existsAsFile() || looksLikePath)
        {
            if (! asFile.existsAsFile())
                return juce::Result::fail ("no such preset file: " + asFile.getFullPathName());

            if (! presets.isValidPresetFile (asFile))
                return juce::Result::fail (asFile.getFullPathName() + " is not a Corvel preset");

            file = asFile;
            return juce::Result::ok();
        }

        // Presets are searched in the order user, factory, designer. An argument matches either a
        // file's bare name or its bank/name.
        juce::StringArray all (presets.getUserPresets());
        all.addArray (presets.getFactoryPresets());
        all.addArray (presets.getDesignerPresets());

        juce::StringArray names, matches, caseMatches;

        for (const auto& path : all)
        {
            const juce::File f (path);
            juce::String kind;
            const auto bank = bankOf (presets, f, kind);
            const auto name = f.getFileNameWithoutExtension();
            const auto qualified = bank.isEmpty() ? name : bank + "/" + name;
            names.addIfNotAlreadyThere (name);

            if (nameOrPath == name || nameOrPath == qualified)
                matches.add (path);
            else if (nameOrPath.equalsIgnoreCase (name) || nameOrPath.equalsIgnoreCase (qualified))
                caseMatches.add (path);
        }

        // Exact-case matches win, and case-insensitive matches are used only when there are none.
        if (matches.isEmpty())
            matches = caseMatches;

        // Suggestions are drawn from bare file names, each listed once.
        if (matches.isEmpty())
            return juce::Result::fail ("no preset named " + nameOrPath + suggestionText (nameOrPath, names));

        // Two or more matches, such as one name in both the factory and user folders, are refused.
        // The message lists each match's bank, name and kind so a path can be given instead.
        if (matches.size() > 1)
        {
            juce::StringArray qualified;

            for (const auto& path : matches)
            {
                juce::String kind;
                qualified.add (bankOf (presets, juce::File (path), kind) + "/" + juce::File (path).getFileNameWithoutExtension() + " (" + kind + ")");
            }

            return juce::Result::fail ("preset name " + nameOrPath + " is ambiguous: " + qualified.joinIntoString (", ") + "; give a path");
        }

        file = juce::File (matches[0]);
        return juce::Result::ok();
    }

    juce::String bankOf (skelda::PresetFileManager& presets, const juce::File& file, juce::String& kind)
    {
        // Roots are tried in the order factory, designers, user, and the first that contains the
        // file wins; an empty root is skipped.
        for (const auto& [root, name] : { std::pair { presets.getFactoryRoot(), "factory" },
                                          std::pair { presets.getDesignerRoot(), "designers" },
                                          std::pair { presets.getUserRoot(), "user" } })
        {
            if (root != juce::File() && file.isAChildOf (root))
            {
                kind = name;
                // The bank is the folder path below the root: Rooms/Small under the factory root
                // gives bank Rooms and kind factory. A file directly in the root gets an empty
                // bank, and a file under no root gets kind "file".
                return file.getParentDirectory() == root ? juce::String() : file.getParentDirectory().getRelativePathFrom (root);
            }
        }

        kind = "file";
        return {};
    }

    juce::StringArray settableParameterIds (CorvelProcessor& processor)
    {
        juce::StringArray ids;
        auto& set = processor.getParamSet();

        // Only parameters saved in state can be set, so the others are left out of both the check
        // and the suggestions.
        for (int i = 0; i < set.size(); ++i)
            if (set.getParam (i)->savedInState)
                ids.add (set.getParam (i)->id);

        return ids;
    }

    juce::Result setParameter (CorvelProcessor& processor, const juce::String& assignment)
    {
        // Both sides are trimmed, so "ID = 50" and "ID=50" read the same.
        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        const auto ids = settableParameterIds (processor);

        if (! ids.contains (id))
            return juce::Result::fail ("unknown parameter id " + id + suggestionText (id, ids) + "; corvel params lists them");

        auto* param = processor.getParamSet().getParam (id);
        double value = 0.0;

        // A boolean parameter also accepts on, true or yes and off, false or no in any case.
        // Anything else must parse as a number.
        if (param->kind == skelda::Param::boolean && juce::StringArray { "on", "true", "yes" }.contains (text, true))
            value = 1.0;
        else if (param->kind == skelda::Param::boolean && juce::StringArray { "off", "false", "no" }.contains (text, true))
            value = 0.0;
        else if (! parseNumber (text, value))
            return juce::Result::fail ("the value of " + id + " must be a number" + (param->unit.isEmpty() ? juce::String() : " in " + param->unit) + ", not " + text);

        // The range is inclusive and checked in the parameter's own units before the value is set
        // as if it came from the host.
        if (value < param->minimum || value > param->maximum)
            return juce::Result::fail (id + " = " + text + " is out of range: " + juce::String (param->minimum) + " to "
                                       + juce::String (param->maximum) + (param->unit.isEmpty() ? juce::String() : " " + param->unit));

        param->setValue (skelda::Param::fromHost, nullptr, value);
        return juce::Result::ok();
    }
}
