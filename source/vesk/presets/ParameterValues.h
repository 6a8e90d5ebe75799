#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vesk
{
/** Whether a parameter entry's "value" can stand for a number: a finite number, a bool, or a
    text in plain decimal notation (sign, digits, fraction, exponent) whose number is finite.
    Text such as "abc", an empty text, void, NaN and infinities cannot.
*/
bool isUsableParameterValue (const juce::var& value);

/** Gives every parameter entry of the tree (its direct children with an "id" and a "value")
    whose value cannot stand for a number the default of the parameter with that id, in the
    parameter's own units. An entry for no known parameter loses its value instead.

    Left alone, the value tree state would read such a value as an arbitrary number (text as 0,
    infinities as a range end): a route that was off would open at 0 dB.
*/
void replaceUnusableValuesWithDefaults (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state);
} // namespace vesk
