/*
 * Runs the tool's params, presets, info and spectrum commands through runTool and checks their
 * output against a CorvelProcessor built in the test. The checks cover the parameter metadata, the
 * preset library, saved files of three kinds, the spectrum's arrays, a rendered picture and the
 * chord placement. Each test works in a fresh Workspace and checks the exit status before reading
 * standard output.
 */
#include "tool/ToolRunner.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

using namespace tool_tests;

// params lists the sixteen parameters in host order with their ranges, defaults and default texts.
TEST (ToolListing, ParamsAsJson)
{
    Workspace ws;
    // --json makes the output a single JSON array, parsed whole.
    const auto run = runTool ({ "params", "--json" }, ws.folder);
    ASSERT_EQ (run.status, 0) << run.err;
    const auto list = juce::JSON::parse (run.out);
    ASSERT_TRUE (list.isArray());
    ASSERT_EQ (list.size(), 16);

    // A processor built here is the reference: entry i must match parameter i of its set, so the
    // order is checked as well as the content.
    CorvelProcessor processor;

    for (int i = 0; i < 16; ++i)
    {
        const auto& entry = list[i];
        const auto& p = *processor.getParamSet().getParam (i);
        EXPECT_EQ (entry["id"].toString(), p.id);
        EXPECT_EQ (entry["name"].toString(), p.name);
        EXPECT_EQ (entry["unit"].toString(), p.unit);
        EXPECT_EQ (double (entry["minimum"]), p.minimum);
        EXPECT_EQ (double (entry["maximum"]), p.maximum);
        EXPECT_EQ (double (entry["default"]), p.defaultValue);
        // The default text is the parameter's own display of its default value, not a generic
        // formatted number.
        EXPECT_EQ (entry["defaultText"].toString(), p.getDisplayText (p.defaultValue));
    }

    // Two spot checks of concrete texts: index 10 shows a number with two decimals, and index 14
    // shows a word.
    EXPECT_EQ (list[10]["defaultText"].toString(), "0.00");
    EXPECT_EQ (list[14]["defaultText"].toString(), "unlinked");
}

// presets lists what the plug-in lists, with bank, author and description; user presets included.
TEST (ToolListing, PresetsWithBankAuthorAndDescription)
{
    Workspace ws;
    // A user bank named Mine under the private data root, holding a copy of a factory preset
    // renamed My Glass.
    const auto userBank = privateRoot().getChildFile ("data/Nuvara/Corvel/presets/Mine");
    userBank.createDirectory();
    ASSERT_TRUE (factoryPreset ("Glass/Wine Glass").copyFileTo (userBank.getChildFile ("My Glass.nvpreset")));

    const auto run = runTool ({ "presets", "--json" }, ws.folder);
    // Removed before any assertion, so a failed run still leaves no user preset behind for later
    // tests.
    userBank.deleteRecursively();
    ASSERT_EQ (run.status, 0) << run.err;
    const auto list = juce::JSON::parse (run.out);
    ASSERT_TRUE (list.isArray());
    // 37 entries: the init preset, 35 factory presets and the user copy.
    EXPECT_EQ (list.size(), 37) << "init, 35 factory presets and one user preset";

    // The bell's own file is the reference for its author and description.
    const auto document = juce::parseXML (factoryPreset ("Metals and Bells/Church Bell"));
    bool sawBell = false, sawUser = false;

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& e = list[i];

        if (e["name"] == "Church Bell")
        {
            sawBell = true;
            EXPECT_EQ (e["kind"].toString(), "factory");
            EXPECT_EQ (e["bank"].toString(), "Metals and Bells");
            EXPECT_EQ (e["author"].toString(), document->getStringAttribute ("author"));
            EXPECT_EQ (e["description"].toString(), document->getStringAttribute ("description"));
        }

        // The user copy must be listed under its new name, with kind user and its folder as the
        // bank.
        sawUser = sawUser || (e["name"] == "My Glass" && e["kind"] == "user" && e["bank"] == "Mine");
    }

    EXPECT_TRUE (sawBell);
    EXPECT_TRUE (sawUser);
}

// info tells a preset, a curve file and a host state apart and shows their contents.
TEST (ToolListing, InfoDescribesPresetsCurvesAndStates)
{
    Workspace ws;
    CorvelProcessor processor;
    // Installed into the processor's factory root so that loading it records a factory preset. The
    // state saved below then names that preset, and the copy is removed once it is loaded.
    const auto installed = processor.getPresetManager().getFactoryRoot().getChildFile ("Glass/Wine Glass.nvpreset");
    installed.getParentDirectory().createDirectory();
    ASSERT_TRUE (factoryPreset ("Glass/Wine Glass").copyFileTo (installed));
    ASSERT_TRUE (processor.getPresetManager().loadPresetFile (installed, nullptr));
    installed.getParentDirectory().deleteRecursively();
    juce::MemoryBlock block;
    // The host state as raw bytes, written unchanged to state.bin.
    processor.getStateInformation (block);
    ASSERT_TRUE ((ws / "state.bin").replaceWithData (block.getData(), block.getSize()));

    // The curve file is the decay curve saved into a Corvel element.
    juce::XmlElement curve ("Corvel");
    processor.getSpectrumBuilder().getDecayFunction().saveToXml (curve);
    ASSERT_TRUE (curve.writeTo (ws / "decay.curv"));

    struct Case
    {
        juce::String file;
        juce::StringArray expected;
    };

    // The expected texts are fragments; the first of each names the kind of file the tool
    // recognised.
    const Case cases[] = {
        { factoryPreset ("Glass/Wine Glass").getFullPathName(), { "Corvel preset", "author: ", "numModes", "densityFunction: " } },
        { "decay.curv", { "Corvel curve", "decayFunction: ", "Hz" } },
        { "state.bin", { "Corvel host state", "current preset: FACTORY Glass/Wine Glass.nvpreset", "masterDecay" } },
    };

    for (const auto& c : cases)
    {
        const auto run = runTool ({ "info", c.file }, ws.folder);
        ASSERT_EQ (run.status, 0) << run.err;

        for (const auto& text : c.expected)
            EXPECT_TRUE (run.out.contains (text)) << c.file << " lacks " << text << "\n"
                                                  << run.out;
    }
}

// The CSV holds the builder's own arrays for the preset, the values and the sample rate asked for.
TEST (ToolSpectrum, CsvMatchesTheBuilder)
{
    Workspace ws;
    // --csv - writes the CSV to standard output.
    const auto run = runTool ({ "spectrum", "--preset", "Strings and Combs/Comb 100 Hz", "--set", "numModes=57", "--sample-rate", "32000", "--csv", "-" }, ws.folder);
    ASSERT_EQ (run.status, 0) << run.err;

    CorvelProcessor processor;
    ASSERT_TRUE (processor.getPresetManager().loadPresetFile (factoryPreset ("Strings and Combs/Comb 100 Hz"), nullptr));
    // The reference is set up as the tool was asked: the same preset, numModes 57 set as a host
    // would set it, and 32000 Hz. Its builder then holds the same spectrum.
    processor.getParamSet().getParam ("numModes")->setValue (skelda::Param::fromHost, nullptr, 57.0);
    processor.setPlayConfigDetails (2, 2, 32000.0, 512);
    processor.prepareToPlay (32000.0, 512);
    const auto spectrum = processor.getSpectrumBuilder().getSpectrum();

    const auto lines = juce::StringArray::fromLines (run.out.trim());
    ASSERT_EQ (lines.size(), 1 + 57);
    EXPECT_EQ (lines[0], "slot,frequency_hz,gain,decay_s");

    for (int k = 0; k < 57; ++k)
    {
        const auto fields = juce::StringArray::fromTokens (lines[k + 1], ",", {});
        ASSERT_EQ (fields.size(), 4);
        EXPECT_EQ (fields[0].getIntValue(), k);
        // Exact equality: each printed number must read back through strtof as the very float the
        // builder holds, so the tool has to print enough digits to round-trip.
        EXPECT_EQ (std::strtof (fields[1].toRawUTF8(), nullptr), spectrum.frequencies[size_t (k)]) << k;
        EXPECT_EQ (std::strtof (fields[2].toRawUTF8(), nullptr), spectrum.gains[size_t (k)]) << k;
        EXPECT_EQ (std::strtof (fields[3].toRawUTF8(), nullptr), spectrum.decayTimes[size_t (k)]) << k;
    }
}

// The picture decodes as a PNG of the size asked for, with the curves and bars drawn on it.
TEST (ToolSpectrum, PngDecodesAtTheRequestedSize)
{
    Workspace ws;
    // The preset is named here without its bank.
    const auto run = runTool ({ "spectrum", "--preset", "Church Bell", "--png", "bell.png", "--size", "640x360" }, ws.folder);
    ASSERT_EQ (run.status, 0) << run.err;

    const auto image = juce::ImageFileFormat::loadFrom (ws / "bell.png");
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 640);
    EXPECT_EQ (image.getHeight(), 360);

    // Every curve colour and the bars' colour appear somewhere.
    int densityPixels = 0, barPixels = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Strong blue with little red counts toward the density curve; high red and green with
            // low blue counts toward the bars. At least 300 and 100 such pixels must appear.
            densityPixels += c.getBlue() > 200 && c.getRed() < 120 ? 1 : 0;
            barPixels += c.getRed() > 150 && c.getGreen() > 120 && c.getBlue() < 120 ? 1 : 0;
        }

    EXPECT_GT (densityPixels, 300);
    EXPECT_GT (barPixels, 100);
}

// --chord places the resonators as a chord held in Poly: with relaxation at zero, every one sits on a partial of one
// of the notes (within a density bin, a ratio of 1000^(1/5000)), however the notes are written; bad chords are refused.
TEST (ToolSpectrum, AChordPutsEveryResonatorOnAPartialOfItsNotes)
{
    Workspace ws;
    // MIDI 48, 52 and 55, taken from A4 = 440 Hz at MIDI 69: about 130.81, 164.81 and 196.00 Hz.
    const double c3 = 440.0 * std::exp2 ((48 - 69) / 12.0), e3 = 440.0 * std::exp2 ((52 - 69) / 12.0), g3 = 440.0 * std::exp2 ((55 - 69) / 12.0);
    // 1000^(1/5000) ≈ 1.00138, about 2.4 cents.
    const auto binRatio = std::pow (1000.0, 1.0 / 5000.0);

    // The same chord written three ways: note names, MIDI numbers, and lower case with Fb3 in
    // place of E3.
    for (const auto* chord : { "C3 E3 G3", "48,52,55", "c3 Fb3 G3" })
    {
        SCOPED_TRACE (chord);
        const auto run = runTool ({ "spectrum", "--set", "numModes=120", "--chord", chord, "--csv", "-" }, ws.folder);
        ASSERT_EQ (run.status, 0) << run.err;
        const auto lines = juce::StringArray::fromLines (run.out.trim());
        ASSERT_EQ (lines.size(), 1 + 120);

        for (int k = 1; k < lines.size(); ++k)
        {
            const auto f = juce::StringArray::fromTokens (lines[k], ",", {})[1].getDoubleValue();
            bool onAPartial = false;

            // The partial's bin holds the resonator: at most a bin from the partial, either way.
            for (const auto base : { c3, e3, g3 })
            {
                // The nearest harmonic number, never below 1, so a resonator under half the base
                // is still measured against the base itself. For example, 392.5 Hz on G3 gives n =
                // round(2.0026) = 2, and |ln(392.5 / 392)| ≈ 0.00128 is within ln 1.00138 ≈
                // 0.00138.
                const auto n = std::max (1.0, std::round (f / base));
                onAPartial = onAPartial || std::abs (std::log (f / (n * base))) <= std::log (binRatio);
            }

            EXPECT_TRUE (onAPartial) << f << " Hz";
        }
    }

    // Refused: H3, nine notes, an empty chord and C99. Each must exit with 2, name the option in
    // its error and print nothing on standard output.
    for (const auto* bad : { "H3", "C3 E3 G3 B3 D4 F4 A4 C5 E5", "", "C99" })
    {
        const auto run = runTool ({ "spectrum", "--chord", bad, "--csv", "-" }, ws.folder);
        EXPECT_EQ (run.status, 2) << bad;
        EXPECT_TRUE (run.err.contains ("--chord")) << run.err;
        EXPECT_TRUE (run.out.isEmpty()) << bad;
    }
}
