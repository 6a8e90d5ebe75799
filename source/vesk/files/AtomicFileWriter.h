#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace vesk
{
/** What a write, or a check before one, came to. */
struct FileWriteResult
{
    bool ok = false;
    /** Why it failed, readable by a user and short enough for a status line, e.g. "the disk is
        full" or "it is a folder". Empty when ok.
    */
    juce::String error;

    explicit operator bool() const noexcept { return ok; }
};

/** Replaces a file so that nobody ever sees it half written: not a reader, not a crash, not a
    full disk. The old file stays as it was until the new one is complete on the disk.

    How: the bytes go into a temporary file in the target's own folder, named
    ".wendrel-<process id>-<n>.tmp" (short, whatever the target's name, and never with the
    target's extension, so folder scans never list it). Then the stream is flushed, its errors
    checked, the file's size compared with the bytes written (a full disk can cut the last
    write short without an error), the file synced to the disk and renamed over the target.
    Any failure removes the temporary file and leaves the target untouched.

    The target may be missing (it is created), a regular file, or a symbolic link: a link is
    followed, and the file it points to is replaced beside itself, so the link stays a link.
    Anything else (a folder, a device, a pipe, a socket) is refused before anything is written.
    A replaced file keeps its permission bits; a new one gets the default ones.

    Temporary files that a killed process left behind in the folder (those whose process no
    longer runs) are removed before each write.

    Use: construct, write into getStream(), then commit(). A writer destroyed without a
    successful commit removes its temporary file. The static write() functions do all of it
    in one call. Not thread-safe; separate writers may run on separate threads. POSIX only.
*/
class AtomicFileWriter
{
public:
    /** Checks the target, removes stale temporary files and opens a temporary file beside the
        target. When that fails, getStream() is null and commit() returns the reason.
    */
    explicit AtomicFileWriter (const juce::File& target);

    /** Removes the temporary file unless commit() succeeded. */
    ~AtomicFileWriter();

    /** The stream into the temporary file, or null when it could not be opened. Buffered;
        setPosition works, for formats that rewrite their header at the end. A write after an
        error returns false.
    */
    juce::OutputStream* getStream() const noexcept;

    /** Finishes the temporary file, syncs it and renames it over the target. At most once;
        a writer that could not open, or is committed already, returns a failure.
    */
    FileWriteResult commit();

    /** The first error the stream met so far, its pending bytes written first; ok when there
        was none. Tells why a write into getStream() returned false.
    */
    FileWriteResult checkStream();

    /** The file that is actually replaced: the target, or the file its links lead to. */
    const juce::File& getFinalFile() const noexcept { return finalFile; }

    /** The temporary file, while there is one. */
    juce::File getTemporaryFile() const;

    //==========================================================================================
    /** Writes the bytes as the target's new content. */
    static FileWriteResult write (const juce::File& target, const void* data, size_t numBytes);

    /** Writes what the callback writes into the stream as the target's new content. A callback
        returning false abandons the write, leaving the target as it was.
    */
    static FileWriteResult write (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writer);

    /** Fine to write: missing, a regular file, or a link leading to either. Otherwise the
        reason (folder, device, pipe or socket, links that go round, a missing folder).
    */
    static FileWriteResult checkTarget (const juce::File& target);

    /** Removes the temporary files of this writer's pattern in the folder whose process no
        longer runs. Returns how many were removed.
    */
    static int removeStaleTemporaryFiles (const juce::File& folder);

    /** True for a name of the pattern this writer gives its temporary files. */
    static bool isTemporaryFileName (const juce::String& name);

    /** A short, readable reason for a system error number, e.g. "the disk is full". */
    static juce::String describeError (int errorNumber);

private:
    class Stream;

    FileWriteResult fail (const juce::String& reason);

    juce::File finalFile;
    std::unique_ptr<Stream> stream;
    FileWriteResult openResult;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (AtomicFileWriter)
};
} // namespace vesk
