/*
 * Builds the factory preset list from a folder of bank subfolders and turns names into identifier
 * slugs. readFactoryBank walks each subfolder and its preset files in name order, loads each file
 * into a new tap processor through the preset manager, and keeps the saved state with the bank and
 * display name; Lv2PresetTurtle uses makeSlug on those names to build URIs.
 */
#include "FactoryBank.h"

#include "tap/TapDelayProcessor.h"
#include "vesk/presets/PresetXml.h"

namespace presets
{
namespace
{
    // Only direct children, sorted, so bank and preset order does not depend on the order the file
    // system lists them.
    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& pattern)
    {
        auto children = folder.findChildFiles (whatToFind, false, pattern);
        children.sort();
        return children;
    }
} // namespace

std::vector<BankPreset> readFactoryBank (const juce::File& factoryFolder, juce::String& error)
{
    std::vector<BankPreset> bank;

    // Files lying directly in the factory folder are ignored; only subfolders count as banks.
    for (const auto& folder : sortedChildren (factoryFolder, juce::File::findDirectories, "*"))
    {
        for (const auto& file : sortedChildren (folder, juce::File::findFiles, "*.tappreset"))
        {
            // A new processor for each file, so no setting from an earlier preset leaks into this
            // saved state.
            tap::TapDelayProcessor processor;
            auto& manager = processor.getPresetManager();

            if (!manager.loadPresetFile (file))
            {
                error = "cannot load " + file.getFullPathName();
                // One file that fails to load empties the whole result, not just its bank.
                return {};
            }

            // The name the bar lists: the file's own, as its save wrote it.
            const auto header = vesk::readPresetHeader (file);
            // With no header or an empty preset_name the file name is used instead, e.g.
            // Wide.tappreset gives Wide.
            const auto name = header.xml != nullptr ? header.xml->getStringAttribute ("preset_name") : juce::String();

            BankPreset preset{ folder.getFileName(),
                               name.isNotEmpty() ? name : file.getFileNameWithoutExtension(),
                               {} };
            processor.getStateInformation (preset.state);
            bank.push_back (std::move (preset));
        }
    }

    // Finding no files gives an empty vector with an error, just as a load failure does.
    if (bank.empty())
        error = "no preset files in the subfolders of " + factoryFolder.getFullPathName();

    return bank;
}

juce::String makeSlug (const juce::String& name)
{
    juce::String slug;
    bool gap = false;

    // After lower-casing, any character other than an ASCII letter or digit, accented letters
    // included, counts as a gap.
    for (const auto c : name.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
        {
            // A gap becomes one "-" only when kept characters come both before and after it, so "
            // Ping--Pong! " gives "ping-pong" with no dash at either end.
            if (gap && slug.isNotEmpty())
                slug << "-";
            slug << juce::String::charToString (c);
            gap = false;
        }
        else
        {
            gap = true;
        }
    }

    return slug;
}
} // namespace presets
