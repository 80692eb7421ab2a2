#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CorvelProcessor;

/** The plug-in window: one row per parameter, refreshed by a 40 ms timer. */
class CorvelEditor : public juce::AudioProcessorEditor,
                     private juce::Timer
{
public:
    explicit CorvelEditor (CorvelProcessor& processor);
    ~CorvelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Row;

    void timerCallback() override;

    CorvelProcessor& corvel;
    juce::OwnedArray<Row> rows;
};
