/*
 * Saves and deletes preset files for a PresetManager. targetFor turns a chosen path into the
 * preset file name and refuses bad names or targets. write builds a filtered copy of the current
 * state, writes it through AtomicFileWriter and then selects the file as an unmodified preset.
 * remove deletes the file and clears the selection. Every failure is logged as a fault and handed
 * back to the caller as a short reason.
 */
#include "vesk/presets/PresetFiles.h"

#include "vesk/files/AtomicFileWriter.h"
#include "vesk/files/FaultLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace vesk
{
namespace
{
    const juce::Identifier presetNameProperty{ "preset_name" };
    const juce::Identifier presetVersionProperty{ "preset_version" };
    const juce::Identifier productNameProperty{ "product_name" };

    // The longest file name the usual file systems take, in bytes.
    constexpr int maxFileNameBytes = 255;

    bool endsWithSuffix (const juce::String& name, const juce::String& suffix)
    {
        // Follows the file system's case rule, so "Echo.TAPPRESET" counts as suffixed only where
        // file names ignore case.
        return juce::File::areFileNamesCaseSensitive() ? name.endsWith (suffix) : name.endsWithIgnoreCase (suffix);
    }

    juce::String refusalForName (const juce::String& base, const juce::String& fileName)
    {
        if (base.isEmpty())
            return "the name is empty";

        if (base.startsWithChar ('.'))
            return "a name cannot start with a dot";

        // "Echo." would show as "Echo" in most places, and become "Echo.tappreset" on some
        // systems: which file is meant is a guess, so the name is refused.
        if (base.endsWithChar ('.'))
            return "a name cannot end with a dot";

        // Counted in UTF-8 bytes with the suffix included, since the limit applies to the whole
        // stored name.
        if (static_cast<int> (fileName.getNumBytesAsUTF8()) > maxFileNameBytes)
            return "the name is too long";

        return {};
    }

    bool isStateProperty (const config::Registry& registry, const juce::Identifier& property)
    {
        // Only properties that the registry marks as state properties survive into a preset file.
        return std::any_of (registry.begin(),
                            registry.end(),
                            [&property] (const auto& entry)
                            { return entry->isStateProperty() && property.toString() == entry->name.c_str(); });
    }

    FileWriteResult writeXml (const juce::File& file, const juce::XmlElement* xml)
    {
        if (xml == nullptr)
            return { false, "the state could not be read" };

        return AtomicFileWriter::write (file,
                                        [xml] (juce::OutputStream& out)
                                        {
                                            // The callback always returns true, so only stream or
                                            // disk errors can fail the write.
                                            xml->writeTo (out);
                                            return true;
                                        });
    }

    void logWriteFault (const juce::File& file)
    {
        logFault ("Could not write fileToLoad file [" + file.getFullPathName() + "]");
    }
} // namespace

//==============================================================================================
PresetFiles::PresetFiles (PresetManager& presetManager) noexcept
    : manager (presetManager)
{
}

PresetFiles::Target PresetFiles::targetFor (const juce::File& chosen) const
{
    // Checked first: the framework would join a relative path to the working folder, a guess.
    if (!juce::File::isAbsolutePath (chosen.getFullPathName()))
        return refuseTarget (chosen, "it has no full path");

    const auto suffix = "." + manager.getPresetExtension();
    // Surrounding spaces are dropped, both before and after the suffix is removed.
    const auto name = chosen.getFileName().trim();

    // Never cut at a dot: "Echo 1.5" is a name, not "Echo 1" with an extension.
    const auto base = (endsWithSuffix (name, suffix) ? name.dropLastCharacters (suffix.length()) : name).trim();

    // A refused name returns an empty file and the reason, and is logged with the name as chosen.
    if (const auto refusal = refusalForName (base, base + suffix); refusal.isNotEmpty())
    {
        logFault ("Preset name refused [" + chosen.getFileName() + "]: " + refusal);
        return { {}, refusal, false };
    }

    // The preset lands in the chosen folder under the cleaned name with the suffix restored, so "
    // Echo.tappreset " becomes "Echo.tappreset".
    const auto file = chosen.getSiblingFile (base + suffix);

    // A folder or a device of that name is refused before anyone is asked to replace it.
    if (const auto checked = AtomicFileWriter::checkTarget (file); !checked)
        return refuseTarget (file, checked.error);

    // The flag is set when the name is taken, counting a symbolic link even when exists() does not
    // report its target.
    return { file, {}, file.exists() || file.isSymbolicLink() };
}

PresetFiles::Target PresetFiles::refuseTarget (const juce::File& file, const juce::String& reason) const
{
    logWriteFault (file);
    return { {}, reason, false };
}

//==============================================================================================
juce::String PresetFiles::write (const juce::File& file)
{
    // The name stored inside the file is its file name minus the suffix.
    const auto xml = presetStateNamed (presetNameOf (file)).createXml();

    if (const auto written = writeXml (file, xml.get()); !written)
    {
        logWriteFault (file);
        // The fallback keeps the returned reason non-empty, since an empty string means success.
        return written.error.isNotEmpty() ? written.error : juce::String ("it could not be written");
    }

    showAsSaved (file);
    return {};
}

juce::String PresetFiles::presetNameOf (const juce::File& file) const
{
    const auto suffix = "." + manager.getPresetExtension();
    const auto name = file.getFileName();
    return endsWithSuffix (name, suffix) ? name.dropLastCharacters (suffix.length()) : name;
}

juce::ValueTree PresetFiles::presetStateNamed (const juce::String& presetName) const
{
    // A deep copy: the live state keeps every property.
    auto state = manager.getCurrentState();

    // Walks backwards so that a removal never shifts a property not yet visited.
    for (auto i = state.getNumProperties(); --i >= 0;)
    {
        const auto property = state.getPropertyName (i);

        if (!isStateProperty (manager.getConfig(), property))
            state.removeProperty (property, nullptr);
    }

    // Set after the filtering, so these three survive whether or not the registry lists them.
    state.setProperty (presetVersionProperty, manager.getPresetVersionText(), nullptr);
    state.setProperty (productNameProperty, manager.getProductInfo().name, nullptr);
    state.setProperty (presetNameProperty, presetName, nullptr);
    return state;
}

void PresetFiles::showAsSaved (const juce::File& file)
{
    // The lists are refreshed first so that the new file can be found and selected.
    manager.updatePresetLists (juce::sendNotification);
    // Dirty is cleared only when the selection really landed on this file.
    manager.selectPresetFile (file);

    // The file holds the parameters as they are, so the preset it became is unmodified.
    if (manager.getPresetFile (manager.getSelectedPresetId()) == file)
        manager.setPresetDirty (false, juce::sendNotification);
}

//==============================================================================================
juce::String PresetFiles::remove (const juce::File& file)
{
    const auto& path = file.getFullPathName();

    // A file that is already gone still refreshes the lists and clears the selection, so a stale
    // entry disappears.
    if (!file.existsAsFile())
    {
        logFault ("Preset file to delete [" + path + "] does not exist");
        forgetRemoved();
        return "the file is gone";
    }

    if (std::remove (path.toRawUTF8()) != 0)
    {
        // errno is read before logFault, whose stream output may change it.
        auto reason = AtomicFileWriter::describeError (errno);
        logFault ("Could not delete preset file [" + path + "]");
        return reason;
    }

    forgetRemoved();
    return {};
}

void PresetFiles::forgetRemoved()
{
    manager.updatePresetLists (juce::sendNotification);
    // An index of -1 leaves no preset selected.
    manager.setSelectedPresetIndex (-1, juce::sendNotification);
}
} // namespace vesk
