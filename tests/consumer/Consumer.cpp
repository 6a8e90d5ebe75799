// Makes the plug-in's processor from the including project and runs one block through it.

#include "tap/TapDelayProcessor.h"

#include <iostream>

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    tap::TapDelayProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    std::cout << processor.getName() << ": " << processor.getParameters().size() << " parameters, "
              << buffer.getNumChannels() << " output channels" << std::endl;
    return processor.getParameters().size() > 0 ? 0 : 1;
}
