#pragma once

#include "FactoryBank.h"

namespace presets
{
/** A VST3 preset file (.vstpreset) of the plug-in: the header "VST3", format version 1, the
    component's class ID as 32 hex characters and the offset of the chunk list; then one
    "Comp" chunk holding the component state; then the chunk list. All numbers little-endian.

    The component state is the plug-in's saved state as the framework's VST3 wrapper reads
    it back: without the wrapper's trailing private section, the whole chunk goes to the
    plug-in, and the host's bypass stays as it is. There is no controller chunk: the
    wrapper's controller keeps no state of its own, and takes its values from the component.
*/
struct Vst3PresetFile
{
    /** The class ID of the framework's VST3 component for these four-character codes, as
        the preset header writes it: "ABCDEF019182FAEB" then the two codes in hex.
    */
    static juce::String getComponentClassId (const juce::String& manufacturerCode, const juce::String& pluginCode);

    static juce::MemoryBlock make (const juce::MemoryBlock& componentState, const juce::String& classId);
};
} // namespace presets
