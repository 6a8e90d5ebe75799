#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace presets
{
/** One factory preset as the preset bar loads it: its bank (the folder), its name as the bar
    shows it, and the plug-in state the bar leaves behind.
*/
struct BankPreset
{
    juce::String bank;
    juce::String name;
    juce::MemoryBlock state; ///< the processor's saved state after the bar loaded the file
};

/** Reads every preset file of the factory folder's subfolders (the banks), both in name
    order, and loads each into a fresh processor through the preset manager, as the bar does.
    Empty, with `error` set, when a file does not load.
*/
std::vector<BankPreset> readFactoryBank (const juce::File& factoryFolder, juce::String& error);

/** A name as a part of an identifier: lower case letters and digits, every other run of
    characters one "-" ("Ping-Pong Wide" gives "ping-pong-wide").
*/
juce::String makeSlug (const juce::String& name);
} // namespace presets
