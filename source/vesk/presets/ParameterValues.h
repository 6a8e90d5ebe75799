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

/** After a new state or preset reached the value tree state: writes every parameter whose
    normalised value is not what the state holds, and tells the host.

    The value tree state writes a parameter only when its value in its own units changes. A
    host may have written a raw value between two steps (0.83 on a switch reads as "on"); a
    restore to that step would otherwise leave the host reading 0.83.
*/
void writeStateValuesToParameters (juce::AudioProcessorValueTreeState& state);
} // namespace vesk
