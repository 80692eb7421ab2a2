#pragma once

#include "processor/CorvelProcessor.h"

namespace corvel_fuzz
{
    /** One plug-in instance per process, living under private data and config folders (never the user's), with
        the example "MIDI Programs" bank installed so that program changes have presets to post. */
    class FuzzWorld
    {
    public:
        static FuzzWorld& get();

        nv::corvel::CorvelProcessor& processor() noexcept { return *instance; }
        /** A scratch folder inside the private user presets folder. */
        juce::File scratch() const;

    private:
        FuzzWorld();
        ~FuzzWorld();

        const juce::ScopedJuceInitialiser_GUI juceInit;
        const juce::File root;
        std::unique_ptr<nv::corvel::CorvelProcessor> instance;
    };
}
