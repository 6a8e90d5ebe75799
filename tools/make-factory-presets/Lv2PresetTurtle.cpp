/*
 * Writes a factory bank's LV2 preset description as Turtle text: a presets file listing each bank
 * and each preset with its saved state, and manifest entries pointing to that file. Preset and
 * bank URIs are the plug-in URI plus a fragment built from slugs, so both texts name the same
 * subjects for the same BankPreset.
 */
#include "Lv2PresetTurtle.h"

namespace presets
{
namespace
{
    // Backslashes are doubled before quotes are escaped, since the other order would double the
    // backslashes just added for the quotes; a"b gives "a\"b".
    juce::String quotedLiteral (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }
} // namespace

juce::String Lv2PresetTurtle::getPresetUri (const BankPreset& preset, const juce::String& pluginUri)
{
    // Bank "Clean" with preset "Ping-Pong Wide" gives the plug-in URI followed by
    // #factory-clean-ping-pong-wide.
    return pluginUri + "#factory-" + makeSlug (preset.bank) + "-" + makeSlug (preset.name);
}

juce::String Lv2PresetTurtle::getBankUri (const juce::String& bankName, const juce::String& pluginUri)
{
    return pluginUri + "#bank-" + makeSlug (bankName);
}

juce::String Lv2PresetTurtle::makePresetsFile (const std::vector<BankPreset>& bank, const juce::String& pluginUri)
{
    juce::String ttl;
    ttl << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

    juce::StringArray banks;
    // One pset:Bank per distinct name, in the order the presets first use it.
    for (const auto& preset : bank)
        banks.addIfNotAlreadyThere (preset.bank);

    for (const auto& name : banks)
        ttl << "\n<" << getBankUri (name, pluginUri) << ">\n\ta pset:Bank ;\n\trdfs:label " << quotedLiteral (name)
            << " .\n";

    // Each state is written as its base64 text under the property pluginUri plus ":StateString",
    // inside a blank node.
    for (const auto& preset : bank)
        ttl << "\n<" << getPresetUri (preset, pluginUri) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:label " << quotedLiteral (preset.name) << " ;\n"
            << "\tpset:bank <" << getBankUri (preset.bank, pluginUri) << "> ;\n"
            << "\tstate:state [\n"
            << "\t\t<" << pluginUri << ":StateString> " << quotedLiteral (preset.state.toBase64Encoding()) << "\n"
            << "\t] .\n";

    return ttl;
}

juce::String Lv2PresetTurtle::makeManifestEntries (const std::vector<BankPreset>& bank, const juce::String& pluginUri)
{
    juce::String ttl;

    // Repeats the URIs, types and labels of makePresetsFile and points to presets.ttl with
    // seeAlso; no prefixes are written here, so the text these entries join must declare lv2, pset
    // and rdfs.
    for (const auto& preset : bank)
        ttl << "<" << getPresetUri (preset, pluginUri) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:label " << quotedLiteral (preset.name) << " ;\n"
            << "\trdfs:seeAlso <presets.ttl> .\n\n";

    return ttl;
}
} // namespace presets
