// Command-line front end: renders audio through the real plug-in processor, lists parameters and presets,
// shows where the resonators sit, and fits presets to recordings.
#include "corvel/Commands.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

namespace
{
    // Printed to standard output with a success code when help is asked for, and to standard error
    // with usageError when no command is given.
    const char* const usageText =
        "usage: corvel COMMAND ...\n"
        "  render INPUT OUTPUT [options]      INPUT: an audio file, impulse, noise:SECONDS or sine:HZ:SECONDS\n"
        "  render INPUT... --out-dir DIR      several inputs in parallel, named after the inputs (--format wav|aiff|flac)\n"
        "      --preset NAME|PATH  --state FILE  --curve density|decay|amplitude=FILE  --set ID=VALUE (repeatable)\n"
        "      --block N (512)  --tail SECONDS|auto (4)  --bits 16|24|32f (24)  --sample-rate HZ (48000, generated inputs)\n"
        "      --mono-to-stereo  --quiet  --midi FILE (its notes tune the resonators, as with note tuning on)\n"
        "      --note-tuning mono|poly (with --midi: the last note tunes, or every held note adds its series)\n"
        "  params [--json]                    the parameters: id, name, unit, range, default\n"
        "  presets [--json]                   the factory, designers' and user presets\n"
        "  spectrum [--preset ...] [--set ...] [--sample-rate HZ] [--chord NOTES] (--csv FILE|- | --png FILE [--size WxH])\n"
        "  info FILE                          what a preset, curve or state file holds\n"
        "  loudness INPUT [--seconds S (2)] [--input-peak DBFS] [--json]\n"
        "                                     every factory preset over INPUT: integrated loudness (LUFS) and peak\n"
        "  fit RECORDING OUT.nvpreset|DIR [--name NAME] [--count N] [--modes-csv FILE] [--png FILE] [--json]\n"
        "                                     a preset that rings like RECORDING: its modes, the fit and how close it is\n";

    // Replaces the default handling of Ctrl-C and termination requests, so the process does not
    // end at once; it only sets the flag that cancellationFlag() returns, which the running
    // command shares.
    extern "C" void onSignal (int)
    {
        nv::corvel::cli::cancellationFlag().store (true);
    }
}

int main (int argc, char* argv[])
{
    // Initialises JUCE for the whole of main, so every command below runs with it set up.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    // argv[0], the program's own name, is skipped; each argument is decoded as UTF-8.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // With no arguments, args[0] gives an empty string and the remove does nothing, which leads to
    // the usage error below.
    const auto command = args[0];
    args.remove (0);

    // Installed before any command runs, so that a long render or fit can be interrupted.
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);

    using namespace nv::corvel::cli;

    // Each command gets the arguments after its name, and its result becomes the process's exit
    // code.
    if (command == "render")
        return runRender (args);
    if (command == "params")
        return runParams (args);
    if (command == "presets")
        return runPresets (args);
    if (command == "spectrum")
        return runSpectrum (args);
    if (command == "info")
        return runInfo (args);
    if (command == "loudness")
        return runLoudness (args);
    if (command == "fit")
        return runFit (args);

    if (command == "help" || command == "--help" || command == "-h")
    {
        std::cout << usageText;
        return success;
    }

    if (command.isEmpty())
    {
        std::cerr << usageText;
        return usageError;
    }

    // Anything else is an unknown command, reported through fail with usageError as the exit code.
    return fail ("unknown command " + command + "; corvel help lists the commands", usageError);
}
