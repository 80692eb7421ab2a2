/*
 * Implements three read-only commands, each on a freshly built processor: params prints the
 * parameter definitions, presets lists the factory, designer and user preset files, and info
 * describes one file. Each command parses its words and rejects stray arguments before doing any
 * work. It then prints fixed-width text columns or, with --json, a JSON array through printJson.
 * For info, the file is decoded as a binary host state or as UTF-8 XML and its root tag is checked
 * against the processor's. A kind is then chosen from the root's attributes and children, and
 * printContent passes each child element to the printer for its tag.
 */
#include "corvel/Commands.h"
#include "corvel/ProcessorSetup.h"
#include "framework/utils/SafeXml.h"

#include <cstring>
#include <iostream>

namespace nv::corvel::cli
{
    namespace
    {
        // Appends the unit after a space unless there is no unit, the text already ends with the
        // unit, or the text is "-inf" or "--". With a unit of "s", "3.5" becomes "3.5 s", while
        // "3.5 s" is left as it is.
        juce::String withUnit (const skelda::Param& p, double value)
        {
            const auto text = p.getDisplayText (value);
            return p.unit.isEmpty() || text.endsWith (p.unit) || text == "-inf" || text == "--" ? text : text + " " + p.unit;
        }

        // Formats with six decimals, then strips trailing zeros and then a trailing point: 100
        // becomes "100.000000", then "100.", then "100", while 2.5 prints as "2.5".
        juce::String number (double v) { return juce::String (v, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

        void printJson (const juce::var& value) { std::cout << juce::JSON::toString (value).toStdString() << std::endl; }

        /** The values of a "PARAMS" element as "id = text" lines. */
        void printParameters (CorvelProcessor& processor, const juce::XmlElement& params)
        {
            std::cout << "parameters:\n";

            // Each attribute is one saved parameter. Its text is read as a number and shown
            // through withUnit when the parameter set knows the id. An unknown id is printed with
            // its raw stored text.
            for (int i = 0; i < params.getNumAttributes(); ++i)
            {
                const auto id = params.getAttributeName (i);
                const auto value = params.getAttributeValue (i).getDoubleValue();

                if (auto* p = processor.getParamSet().getParam (id))
                    std::cout << "  " << id.paddedRight (' ', 17) << withUnit (*p, value) << "\n";
                else
                    std::cout << "  " << id.paddedRight (' ', 17) << params.getAttributeValue (i) << " (not a parameter of this version)\n";
            }
        }

        /** A curve element's points in real units. */
        void printCurve (CorvelProcessor& processor, const juce::XmlElement& element)
        {
            // Finds which of the spectrum builder's three curve functions saves its state under
            // this element's tag. If none does, f stays null and only the stored point values are
            // printed.
            auto& builder = processor.getSpectrumBuilder();
            const skelda::SkeldaFunction* f = nullptr;

            for (auto* candidate : { &builder.getDensityFunction(), &builder.getDecayFunction(), &builder.getAmplitudeFunction() })
                if (candidate->getStateName() == element.getTagName())
                    f = candidate;

            // Points get real units only when a function matched and norm is set, because the
            // conversion below treats x and y as fractions between the function's minimum and
            // maximum.
            const bool normalised = element.getBoolAttribute ("norm");
            int count = 0;

            for (auto* p : element.getChildWithTagNameIterator ("point"))
                count += p != nullptr ? 1 : 0;

            std::cout << element.getTagName() << ": " << count << " points\n";

            for (auto* p : element.getChildWithTagNameIterator ("point"))
            {
                const auto x = p->getDoubleAttribute ("x"), y = p->getDoubleAttribute ("y");
                std::cout << "  x " << number (x) << ", y " << number (y) << ", curve " << number (p->getDoubleAttribute ("curve"));

                // x maps logarithmically and y linearly. With xMinimum 20 and xMaximum 20000, x =
                // 0.5 gives 20 × 1000^0.5, about 632 Hz. A yMaximum above 1 adds a percent sign.
                if (f != nullptr && normalised)
                    std::cout << "  (" << juce::roundToInt (f->xMinimum * std::pow (f->xMaximum / f->xMinimum, x)) << " Hz, "
                              << number (f->yMinimum + y * (f->yMaximum - f->yMinimum)) << (f->yMaximum > 1.0f ? " %" : "") << ")";

                std::cout << "\n";
            }
        }

        void printContent (CorvelProcessor& processor, const juce::XmlElement& root)
        {
            // Children are tested in this order, and any tag not listed is skipped. PARAMS is
            // tested before the type attribute, so a PARAMS element is never printed as a curve.
            for (auto* child : root.getChildIterator())
            {
                if (child->getTagName() == "PARAMS")
                    printParameters (processor, *child);
                else if (child->getStringAttribute ("type").equalsIgnoreCase ("function"))
                    printCurve (processor, *child);
                else if (child->getTagName() == "MIDImapping")
                {
                    std::cout << "MIDI mapping:\n";

                    for (int i = 0; i < child->getNumAttributes(); ++i)
                        std::cout << "  " << child->getAttributeName (i).paddedRight (' ', 17) << "CC " << child->getAttributeValue (i) << "\n";
                }
                else if (child->getTagName() == "lastPreset")
                    std::cout << "current preset: " << child->getStringAttribute ("root") << " " << child->getStringAttribute ("path")
                              << (child->getBoolAttribute ("dirty") ? " (modified)" : "") << "\n";
                else if (child->getTagName() == "frozenParams" && child->getNumAttributes() > 0)
                {
                    juce::StringArray frozen;

                    // An attribute counts as frozen only when its value reads as a non-zero
                    // integer. Attributes that are all zero print "none", and an element with no
                    // attributes prints nothing.
                    for (int i = 0; i < child->getNumAttributes(); ++i)
                        if (child->getAttributeValue (i).getIntValue() != 0)
                            frozen.add (child->getAttributeName (i));

                    std::cout << "frozen: " << (frozen.isEmpty() ? juce::String ("none") : frozen.joinIntoString (", ")) << "\n";
                }
            }
        }
    }

    int runParams (const juce::StringArray& words)
    {
        Arguments args;

        // No option takes a value and --json is the only flag. Any positional word is a usage
        // error.
        if (auto r = Arguments::parse (words, {}, { "--json" }, args); r.failed() || ! args.positional.isEmpty())
            return fail (r.failed() ? r.getErrorMessage() : "params takes no file", usageError);

        CorvelProcessor processor;
        auto& set = processor.getParamSet();
        juce::Array<juce::var> list;

        if (! args.has ("--json"))
            std::cout << juce::String ("id").paddedRight (' ', 18) << juce::String ("name").paddedRight (' ', 19) << juce::String ("unit").paddedRight (' ', 6)
                      << juce::String ("range").paddedRight (' ', 15) << juce::String ("default").paddedRight (' ', 9) << "default text\n";

        for (int i = 0; i < set.size(); ++i)
        {
            const auto& p = *set.getParam (i);

            if (args.has ("--json"))
            {
                // The list's var takes ownership of each DynamicObject. defaultText is the display
                // text of the default value, and any kind that is neither boolean nor integer is
                // reported as continuous.
                auto* o = new juce::DynamicObject();
                o->setProperty ("id", p.id);
                o->setProperty ("name", p.name);
                o->setProperty ("unit", p.unit);
                o->setProperty ("minimum", p.minimum);
                o->setProperty ("maximum", p.maximum);
                o->setProperty ("default", p.defaultValue);
                o->setProperty ("defaultText", p.getDisplayText (p.defaultValue));
                o->setProperty ("kind", p.kind == skelda::Param::boolean ? "boolean" : p.kind == skelda::Param::integer ? "integer"
                                                                                                                        : "continuous");
                o->setProperty ("automatable", p.automatable);
                list.add (juce::var (o));
            }
            else
            {
                std::cout << p.id.paddedRight (' ', 18) << p.name.paddedRight (' ', 19) << p.unit.paddedRight (' ', 6)
                          << (number (p.minimum) + " .. " + number (p.maximum)).paddedRight (' ', 15) << number (p.defaultValue).paddedRight (' ', 9)
                          << p.getDisplayText (p.defaultValue) << "\n";
            }
        }

        if (args.has ("--json"))
            printJson (list);

        return success;
    }

    // Lists presets in the order factory, designer, user. The bank and kind come from bankOf, and
    // the author and description are read from each file.
    int runPresets (const juce::StringArray& words)
    {
        Arguments args;

        if (auto r = Arguments::parse (words, {}, { "--json" }, args); r.failed() || ! args.positional.isEmpty())
            return fail (r.failed() ? r.getErrorMessage() : "presets takes no file", usageError);

        CorvelProcessor processor;
        auto& presets = processor.getPresetManager();
        juce::StringArray all (presets.getFactoryPresets());
        all.addArray (presets.getDesignerPresets());
        all.addArray (presets.getUserPresets());
        juce::Array<juce::var> list;

        for (const auto& path : all)
        {
            const juce::File file (path);
            juce::String kind;
            const auto bank = bankOf (presets, file, kind);
            // A file that does not parse as XML is still listed, with an empty author and
            // description.
            const auto xml = skelda::parseXmlFile (file);
            const auto author = xml != nullptr ? xml->getStringAttribute ("author") : juce::String();
            const auto description = xml != nullptr ? xml->getStringAttribute ("description") : juce::String();

            if (args.has ("--json"))
            {
                auto* o = new juce::DynamicObject();
                o->setProperty ("name", file.getFileNameWithoutExtension());
                o->setProperty ("kind", kind);
                o->setProperty ("bank", bank);
                o->setProperty ("author", author);
                o->setProperty ("description", description);
                o->setProperty ("path", path);
                list.add (juce::var (o));
            }
            else
            {
                // In text mode a preset in a subfolder shows as bank/name, and one directly in its
                // root shows by name alone.
                const auto name = bank.isEmpty() ? file.getFileNameWithoutExtension() : bank + "/" + file.getFileNameWithoutExtension();
                std::cout << kind.paddedRight (' ', 10) << name.paddedRight (' ', 40) << (author + "  ").paddedRight (' ', 22) << description << "\n";
            }
        }

        // The empty-library hint appears only in text mode; JSON output is then an empty array.
        if (args.has ("--json"))
            printJson (list);
        else if (all.isEmpty())
            std::cout << "no presets in " << presets.getFactoryRoot().getFullPathName() << " or " << presets.getUserRoot().getFullPathName() << "\n";

        return success;
    }

    int runInfo (const juce::StringArray& words)
    {
        Arguments args;

        if (auto r = Arguments::parse (words, {}, {}, args); r.failed() || args.positional.size() != 1)
            return fail (r.failed() ? r.getErrorMessage() : "info takes one FILE", usageError);

        // The path is resolved against the working directory. Existence is checked before reading
        // so that the two failures give different messages.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args.positional[0]);
        juce::MemoryBlock data;

        if (! file.existsAsFile())
            return fail ("no such file: " + file.getFullPathName());

        if (! file.loadFileAsData (data))
            return fail ("cannot read " + file.getFullPathName());

        CorvelProcessor processor;
        const auto tag = processor.getStateRootTag();
        std::unique_ptr<juce::XmlElement> root;
        juce::String kind;

        // A file starting with the four bytes VC2! is parsed as a binary host state block.
        // Anything else must decode as UTF-8 and parse as XML, or root stays null and the check
        // below fails.
        if (data.getSize() >= 4 && std::memcmp (data.getData(), "VC2!", 4) == 0)
        {
            root = skelda::PluginProcessor::parseStateBlock (data.getData(), static_cast<int> (data.getSize()));
            kind = "host state";
        }
        else
        {
            if (const auto text = skelda::utf8Text (data.getData(), data.getSize()))
                root = skelda::parseXmlText (*text);
        }

        if (root == nullptr || root->getTagName() != tag)
            return fail (file.getFullPathName() + " is not a " + tag + " preset, curve, state or clipboard file");

        // Text files take the first kind that fits, so the order matters. A MIDI preset also
        // carries company, so it is tested before the plain preset rule. A curve file has no
        // PARAMS, a single child and a density curve.
        if (kind.isEmpty())
        {
            if (root->hasAttribute ("pluginEditorWidth"))
                kind = "host state (text)";
            else if (root->getChildByName ("MIDImapping") != nullptr && root->hasAttribute ("company"))
                kind = "MIDI preset";
            else if (root->getChildByName ("PARAMS") == nullptr && root->getNumChildElements() == 1 && skelda::SkeldaFunction::findCurveElement (*root, "densityFunction") != nullptr)
                kind = "curve";
            else if (root->hasAttribute ("company"))
                kind = "preset";
            else
                kind = "clipboard state";
        }

        std::cout << file.getFullPathName() << ": " << tag << " " << kind << "\n";

        for (const auto& attribute : { "version", "author", "description" })
            if (root->hasAttribute (attribute))
                std::cout << attribute << ": " << root->getStringAttribute (attribute) << "\n";

        // Editor size and MIDI settings are printed only for states that carry pluginEditorWidth,
        // and a ccMidiChan of 0 prints as "all".
        if (root->hasAttribute ("pluginEditorWidth"))
            std::cout << "editor size: " << root->getIntAttribute ("pluginEditorWidth") << " x " << root->getIntAttribute ("pluginEditorHeight")
                      << "\nMIDI controllers: " << (root->getBoolAttribute ("isMidiEnabled") ? "on" : "off")
                      << ", program change: " << (root->getBoolAttribute ("isMidiProgramChangeEnabled") ? "on" : "off")
                      << ", channel: " << (root->getIntAttribute ("ccMidiChan") == 0 ? juce::String ("all") : juce::String (root->getIntAttribute ("ccMidiChan"))) << "\n";

        printContent (processor, *root);
        return success;
    }
}
