#pragma once

#include "vesk/presets/PresetManager.h"

#include <juce_core/juce_core.h>

namespace vesk
{
/** What saving and deleting a preset do on disk, without a UI: the file a chosen name gives,
    writing the manager's current state into a preset file and deleting one, each followed by
    what the manager must learn of it (a rescan, the selection, the dirty flag).

    Every failure writes a fault line and returns a short reason a user can read, e.g. "the
    disk is full"; the caller decides how to tell it. Message thread only.
*/
class PresetFiles
{
public:
    /** Works on that manager's folders and state. Holds it by reference: must not outlive it
        (one made where it is used is cheap).
    */
    explicit PresetFiles (PresetManager& presetManager) noexcept;

    /** Where a chosen name leads: the file to write, or why there is none. */
    struct Target
    {
        /** The file to write; none when refused. */
        juce::File file;
        /** Why the name cannot be saved under; empty when it can. */
        juce::String refusal;
        /** Something of that name is there already (a file, or a link, even one that leads
            nowhere): writing replaces it, so a caller may want to ask first.
        */
        bool exists = false;
    };

    /** The file a name chosen in a save dialog writes: the name with surrounding spaces
        dropped (also those before the extension) and the manager's preset extension appended
        unless it ends with it already; it is never cut at a dot.

        Refused: a relative path; a name that is empty, starts or ends with a dot (it would be
        hidden, or a trailing dot would vanish from view) or gives a file name over 255 bytes;
        a folder, device, pipe or socket of that name, or a missing folder (see
        AtomicFileWriter::checkTarget). Writes nothing to the disk.
    */
    Target targetFor (const juce::File& chosen) const;

    /** Writes the manager's current state into the file as a preset, whole or not at all (see
        AtomicFileWriter): of the root's properties only the registry's state properties are
        kept, and "preset_version", "product_name" and "preset_name" (the file name without
        the preset extension) are set. Then the lists are rescanned and the file, when listed,
        selected and marked unmodified.

        Empty on success; otherwise the reason, and nothing changed.
    */
    juce::String write (const juce::File& file);

    /** Deletes a preset file, rescans and selects nothing. Callers pass user presets only.
        Empty on success; otherwise the reason. A file that is gone already is reported as
        such, but the rescan and the deselection still happen: the list must not keep showing
        it. A file that could not be deleted changes nothing.
    */
    juce::String remove (const juce::File& file);

private:
    Target refuseTarget (const juce::File& file, const juce::String& reason) const;
    juce::String presetNameOf (const juce::File& file) const;
    juce::ValueTree presetStateNamed (const juce::String& presetName) const;
    void showAsSaved (const juce::File& file);
    void forgetRemoved();

    PresetManager& manager;
};
} // namespace vesk
