#pragma once

#include "vesk/config/Registry.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vesk::config
{
/** A registry with one control per parameter of the processor, in the processor's order: the
    parameter's identifier as its name, its name as the formal name, and its default in its own
    units as the default value (the shortest text that reads back as the same float).

    Handed to a preset manager, it makes "Initialize" return every parameter to its default
    and lets the manager see when a parameter left it.
*/
Registry makeParameterRegistry (const juce::AudioProcessor& processor);
} // namespace vesk::config
