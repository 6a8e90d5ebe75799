#pragma once

#include <juce_core/juce_core.h>

namespace testing_helpers
{
/** A small tmpfs mounted on a new folder for the object's life, for tests that need a real
    full or read-only disk. Mounting needs the right to (root, or a user namespace that allows
    it); when it is refused, isMounted() is false and getReason() says why, for the test to
    skip itself. The destructor unmounts (lazily, should something still use it) and removes
    the folder.
*/
class ScopedTmpfs
{
public:
    ScopedTmpfs (const juce::File& folder, juce::int64 sizeBytes);
    ~ScopedTmpfs();

    bool isMounted() const noexcept { return mounted; }
    const juce::String& getReason() const noexcept { return reason; }
    const juce::File& getFolder() const noexcept { return folder; }

    bool remountReadOnly();
    bool remountWritable();

    /** Bytes a new file may still take. */
    juce::int64 getFreeBytes() const;

    /** Grows or shrinks a filler file at the top of the mount until exactly that many bytes
        (rounded down to whole pages) are free. False when that cannot be reached.
    */
    bool fillLeaving (juce::int64 freeBytes);

    /** Removes the filler file. */
    void removeFiller();

    static constexpr juce::int64 pageSize = 4096;

private:
    juce::File folder;
    juce::int64 size;
    bool mounted = false;
    juce::String reason;

    JUCE_DECLARE_NON_COPYABLE (ScopedTmpfs)
};
} // namespace testing_helpers
