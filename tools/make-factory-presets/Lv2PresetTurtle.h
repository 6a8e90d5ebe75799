#pragma once

#include "FactoryBank.h"

namespace presets
{
/** The LV2 form of the factory bank, for the plug-in's bundle.

    Each preset's state is the framework's LV2 state property (the plug-in URI + ":StateString")
    holding the saved state in the framework's base64 form, which the LV2 wrapper restores as
    it restores a host's session. Each bank is a pset:Bank named after its folder.
*/
struct Lv2PresetTurtle
{
    /** The whole of presets.ttl: banks, presets, their labels and states. */
    static juce::String makePresetsFile (const std::vector<BankPreset>& bank, const juce::String& pluginUri);

    /** The entries manifest.ttl lists, each pointing to presets.ttl; uses the manifest's own
        lv2, pset and rdfs prefixes.
    */
    static juce::String makeManifestEntries (const std::vector<BankPreset>& bank, const juce::String& pluginUri);

    static juce::String getPresetUri (const BankPreset& preset, const juce::String& pluginUri);
    static juce::String getBankUri (const juce::String& bankName, const juce::String& pluginUri);
};
} // namespace presets
