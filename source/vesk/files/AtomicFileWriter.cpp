/*
 * Writes a file by filling a uniquely named temporary next to the target, then renaming it over
 * the target only once every byte is synced. A reader therefore sees either the old file or the
 * whole new one. The constructor follows links to the real target, checks it, clears temporaries
 * left by dead processes and creates its own temporary with O_EXCL. Stream buffers writes to that
 * descriptor and keeps the first error. commit finishes, renames and syncs the folder, while fail
 * or the destructor removes an uncommitted temporary. The static write runs this whole sequence
 * for one-shot use.
 */
#include "vesk/files/AtomicFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace vesk
{
namespace
{
    // Temporary names are prefix, process id, "-", counter, suffix; isTemporaryFileName and
    // removeStaleTemporaryFiles both rely on that shape.
    const char* const temporaryPrefix = ".wendrel-";
    const char* const temporarySuffix = ".tmp";

    // Linux gives up on a path after 40 links; so does this.
    constexpr int maxLinkHops = 40;

    FileWriteResult success()
    {
        return { true, {} };
    }

    FileWriteResult failure (const juce::String& reason)
    {
        return { false, reason };
    }

    FileWriteResult failureFromErrno (int errorNumber)
    {
        return failure (AtomicFileWriter::describeError (errorNumber));
    }

    std::string pathOf (const juce::File& file)
    {
        return file.getFullPathName().toStdString();
    }

    // The parent folder as the kernel sees it, links resolved, so that a relative link
    // containing ".." goes where the kernel would take it.
    juce::File realFolderOf (const juce::File& file)
    {
        auto folder = file.getParentDirectory();
        char resolved[PATH_MAX];

        // If realpath fails, for instance because the folder is missing, the unresolved parent is
        // used.
        if (realpath (pathOf (folder).c_str(), resolved) != nullptr)
            return juce::File (juce::String::fromUTF8 (resolved));

        return folder;
    }

    // Follows links one hop at a time. A missing path ends the walk successfully, so a link to a
    // file that does not exist yet yields that file as the target.
    FileWriteResult followLinks (const juce::File& target, juce::File& result)
    {
        auto current = target;

        for (int hop = 0; hop <= maxLinkHops; ++hop)
        {
            struct stat info = {};

            if (lstat (pathOf (current).c_str(), &info) != 0)
            {
                if (errno != ENOENT)
                    return failureFromErrno (errno);

                result = current;
                return success();
            }

            if (!S_ISLNK (info.st_mode))
            {
                result = current;
                return success();
            }

            // readlink does not terminate its text, so only the length it returns bounds the
            // string built from it.
            std::vector<char> text (PATH_MAX + 1);
            const auto length = readlink (pathOf (current).c_str(), text.data(), text.size() - 1);

            if (length < 0)
                return failureFromErrno (errno);

            const auto destination = juce::String::fromUTF8 (text.data(), static_cast<int> (length));

            // An empty link text is treated as broken.
            if (destination.isEmpty())
                return failure ("it is a broken link");

            // Relative link text is resolved against the link's own real folder, not the working
            // directory.
            current = juce::File::isAbsolutePath (destination) ? juce::File (destination)
                                                               : realFolderOf (current).getChildFile (destination);
        }

        // Still a link after the last hop is reported as a loop.
        return failureFromErrno (ELOOP);
    }

    // The checks on a target whose links were followed already.
    FileWriteResult checkFinalFile (const juce::File& file)
    {
        struct stat info = {};

        // An existing target must be a regular file; lstat is used here because links were already
        // followed.
        if (lstat (pathOf (file).c_str(), &info) == 0)
        {
            if (S_ISREG (info.st_mode))
                return success();

            if (S_ISDIR (info.st_mode))
                return failure ("it is a folder");

            return failure ("it is not a regular file but a device, pipe or socket");
        }

        if (errno != ENOENT)
            return failureFromErrno (errno);

        // A missing target is allowed only when its parent is a folder; the new file is then
        // created by the rename.
        if (stat (pathOf (file.getParentDirectory()).c_str(), &info) != 0 || !S_ISDIR (info.st_mode))
            return failure ("the folder does not exist");

        return success();
    }

    // Signal 0 only probes for the process. A reused process id also counts as running, so its
    // temporaries stay.
    bool isProcessRunning (pid_t pid)
    {
        // EPERM: it runs, under another user.
        return kill (pid, 0) == 0 || errno == EPERM;
    }

    // The folder's entry of the rename is made durable too; a failure here leaves the new
    // file in place, so it is not reported.
    void syncFolder (const juce::File& folder)
    {
        // O_DIRECTORY makes the open fail on anything but a folder.
        const auto fd = open (pathOf (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            fsync (fd);
            close (fd);
        }
    }
} // namespace

//==============================================================================================
/** An unbuffered file descriptor behind a buffer of its own, keeping the first error. The
    framework's FileOutputStream cannot be used: it drops a short write when it flushes.
*/
class AtomicFileWriter::Stream : public juce::OutputStream
{
public:
    Stream (int descriptor, juce::File temporaryFile)
        : fd (descriptor)
        , file (std::move (temporaryFile))
        , buffer (bufferSize)
    {
    }

    ~Stream() override { closeDescriptor(); }

    const juce::File& getFile() const noexcept { return file; }

    void flush() override { flushBuffer(); }

    juce::int64 getPosition() override { return position; }

    // Pending bytes are written first, since they belong at the old position; only then is the
    // descriptor moved.
    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0 || !flushBuffer())
            return false;

        if (lseek (fd, static_cast<off_t> (newPosition), SEEK_SET) < 0)
        {
            keepError (errno);
            return false;
        }

        position = newPosition;
        return true;
    }

    // Every write is refused once an error is kept or the descriptor is closed. A write that would
    // overflow the buffer flushes it first, and one at least as large as the buffer skips it. For
    // example, with 60 KiB pending, a 10 KiB write flushes the 60 KiB, then copies the 10 KiB into
    // the emptied buffer.
    bool write (const void* data, size_t numBytes) override
    {
        if (errorNumber != 0 || fd < 0)
            return false;

        if (used + numBytes > buffer.size() && !flushBuffer())
            return false;

        if (numBytes >= buffer.size())
        {
            if (!writeAll (static_cast<const char*> (data), numBytes))
                return false;
        }
        else if (numBytes > 0)
        {
            std::memcpy (buffer.data() + used, data, numBytes);
            used += numBytes;
        }

        position += static_cast<juce::int64> (numBytes);
        // end is the highest position written, the size finish expects on disk even after seeking
        // back.
        end = std::max (end, position);
        return true;
    }

    /** Flushes, checks that every byte arrived, syncs and closes. */
    FileWriteResult finish()
    {
        // A failed flush is recorded in errorNumber, which is checked next.
        flushBuffer();

        if (errorNumber != 0)
            return failureFromErrno (errorNumber);

        struct stat info = {};

        if (fstat (fd, &info) != 0)
            return failureFromErrno (errno);

        // Catches bytes that went missing without any reported error.
        if (static_cast<juce::int64> (info.st_size) != end)
            return failure ("only " + juce::String (static_cast<juce::int64> (info.st_size)) + " of "
                            + juce::String (end) + " bytes reached the disk");

        // Some file systems cannot sync (EINVAL); what they hold is all there is.
        if (fsync (fd) != 0 && errno != EINVAL)
            return failureFromErrno (errno);

        // Network file systems may report a failed write only here.
        const auto closed = close (fd);
        // The descriptor is forgotten even when close fails, so closeDescriptor never closes the
        // number a second time.
        fd = -1;

        if (closed != 0 && errno != EINTR)
            return failureFromErrno (errno);

        return success();
    }

    /** The first error so far, pending bytes written first; 0 for none. */
    int flushAndGetError()
    {
        flushBuffer();
        return errorNumber;
    }

    void closeDescriptor()
    {
        if (fd >= 0)
            close (fd);

        fd = -1;
    }

private:
    static constexpr size_t bufferSize = 64 * 1024;

    // used is cleared before writing, so a failed flush does not retry the same bytes; its error
    // is kept instead. With nothing pending, it only reports whether an error is kept.
    bool flushBuffer()
    {
        const auto pending = used;
        used = 0;
        return pending == 0 ? errorNumber == 0 : writeAll (buffer.data(), pending);
    }

    // Loops over partial writes and retries on EINTR; a write of zero bytes is taken as a full
    // disk.
    bool writeAll (const char* data, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto written = ::write (fd, data, numBytes);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                keepError (errno);
                return false;
            }

            if (written == 0)
            {
                keepError (ENOSPC);
                return false;
            }

            data += written;
            numBytes -= static_cast<size_t> (written);
        }

        return true;
    }

    // Only the first error is kept; later ones never replace it.
    void keepError (int number)
    {
        if (errorNumber == 0)
            errorNumber = number;
    }

    // -1 once closed; write and closeDescriptor both check it.
    int fd;
    juce::File file;
    std::vector<char> buffer;
    // Bytes waiting in buffer, always at most bufferSize.
    size_t used = 0;
    juce::int64 position = 0;
    juce::int64 end = 0;
    int errorNumber = 0;
};

//==============================================================================================
AtomicFileWriter::AtomicFileWriter (const juce::File& target)
{
    // A relative target is refused before any file-system call.
    if (!juce::File::isAbsolutePath (target.getFullPathName()))
    {
        openResult = failure ("it has no full path");
        return;
    }

    // finalFile is where the links end. The rename therefore replaces that file and leaves the
    // links themselves in place.
    openResult = followLinks (target, finalFile);

    if (openResult)
        openResult = checkFinalFile (finalFile);

    if (!openResult)
        return;

    const auto folder = finalFile.getParentDirectory();
    // Runs before this writer's own temporary exists; files of this process are skipped in any
    // case.
    removeStaleTemporaryFiles (folder);

    // The counter is shared by every writer in the process, and its atomic increments never hand
    // two writers the same number.
    static std::atomic<unsigned int> counter{ 0 };
    const auto pid = juce::String (static_cast<int> (getpid()));
    int fd = -1;
    juce::File temporary;

    // Another writer of this process may have taken a name in between; O_EXCL never reuses one.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile (temporaryPrefix + pid + "-" + juce::String (++counter) + temporarySuffix);
        fd = open (pathOf (temporary).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        // Any error other than EEXIST ends construction at once; after 100 collisions, EEXIST is
        // reported.
        if (fd < 0 && errno != EEXIST)
        {
            openResult = failureFromErrno (errno);
            return;
        }
    }

    if (fd < 0)
    {
        openResult = failureFromErrno (EEXIST);
        return;
    }

    struct stat info = {};

    // An existing target's mode bits are copied so the replacement keeps them; a new file keeps
    // 0666 less the umask.
    if (stat (pathOf (finalFile).c_str(), &info) == 0)
        fchmod (fd, info.st_mode & 07777);

    stream = std::make_unique<Stream> (fd, temporary);
    openResult = success();
}

AtomicFileWriter::~AtomicFileWriter()
{
    // An uncommitted temporary is closed and removed, so abandoning a writer leaves the target
    // untouched.
    if (stream != nullptr && !committed)
    {
        stream->closeDescriptor();
        unlink (pathOf (stream->getFile()).c_str());
    }
}

juce::OutputStream* AtomicFileWriter::getStream() const noexcept
{
    // After commit, no stream is handed out.
    return committed ? nullptr : stream.get();
}

juce::File AtomicFileWriter::getTemporaryFile() const
{
    return stream != nullptr && !committed ? stream->getFile() : juce::File();
}

FileWriteResult AtomicFileWriter::checkStream()
{
    // Before a stream exists or after commit, the stored result is returned. Otherwise, pending
    // bytes are flushed so that a write error shows early.
    if (stream == nullptr || committed)
        return openResult;

    const auto error = stream->flushAndGetError();
    return error == 0 ? success() : failure (describeError (error));
}

FileWriteResult AtomicFileWriter::fail (const juce::String& reason)
{
    // Drops the temporary and makes reason the lasting result. stream is then null, so later calls
    // to commit and checkStream return it.
    if (stream != nullptr)
    {
        stream->closeDescriptor();
        unlink (pathOf (stream->getFile()).c_str());
        stream.reset();
    }

    openResult = failure (reason);
    return openResult;
}

FileWriteResult AtomicFileWriter::commit()
{
    // A second commit is refused instead of renaming again.
    if (committed)
        return failure ("it was written already");

    if (stream == nullptr)
        return openResult;

    const auto finished = stream->finish();

    if (!finished)
        return fail (finished.error);

    // On POSIX, rename replaces finalFile in one step; if it fails, fail removes the temporary.
    if (rename (pathOf (stream->getFile()).c_str(), pathOf (finalFile).c_str()) != 0)
        return fail (describeError (errno));

    // Set before the folder sync, whose failure is not reported.
    committed = true;
    syncFolder (finalFile.getParentDirectory());
    return success();
}

//==============================================================================================
FileWriteResult AtomicFileWriter::write (const juce::File& target, const void* data, size_t numBytes)
{
    return write (target, [data, numBytes] (juce::OutputStream& out) { return out.write (data, numBytes); });
}

FileWriteResult AtomicFileWriter::write (const juce::File& target,
                                         const std::function<bool (juce::OutputStream&)>& writer)
{
    // If construction failed, getStream is null and the callback never runs; commit then returns
    // the open failure.
    AtomicFileWriter file (target);

    if (auto* out = file.getStream())
    {
        if (!writer (*out))
        {
            // The stream's own error says more than the callback's refusal.
            const auto error = file.stream->flushAndGetError();
            return file.fail (error != 0 ? describeError (error) : juce::String ("its content could not be made"));
        }
    }

    return file.commit();
}

// The same path checks as the constructor, but nothing is created or removed.
FileWriteResult AtomicFileWriter::checkTarget (const juce::File& target)
{
    if (!juce::File::isAbsolutePath (target.getFullPathName()))
        return failure ("it has no full path");

    juce::File finalFile;
    const auto followed = followLinks (target, finalFile);
    return followed ? checkFinalFile (finalFile) : followed;
}

// Removes temporaries whose process id no longer runs and returns how many were removed; a folder
// that cannot be opened gives 0.
int AtomicFileWriter::removeStaleTemporaryFiles (const juce::File& folder)
{
    auto* listing = opendir (pathOf (folder).c_str());

    if (listing == nullptr)
        return 0;

    const auto own = getpid();
    int removed = 0;

    while (const auto* entry = readdir (listing))
    {
        const auto name = juce::String::fromUTF8 (entry->d_name);

        if (!isTemporaryFileName (name))
            continue;

        // The digits after the prefix; getIntValue stops at the "-" before the counter.
        const auto pid = static_cast<pid_t> (name.fromFirstOccurrenceOf (temporaryPrefix, false, false).getIntValue());

        if (pid <= 0 || pid == own || isProcessRunning (pid))
            continue;

        struct stat info = {};

        // fstatat without following links, together with S_ISREG, means only regular files are
        // unlinked, never a link or folder with a matching name.
        if (fstatat (dirfd (listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode)
            && unlinkat (dirfd (listing), entry->d_name, 0) == 0)
            ++removed;
    }

    closedir (listing);
    return removed;
}

// With prefix + "1234-7" + suffix, pid is "1234" and number is "7", so it matches. With prefix +
// "1234" + suffix, there is no "-", number is empty, and it does not match.
bool AtomicFileWriter::isTemporaryFileName (const juce::String& name)
{
    if (!name.startsWith (temporaryPrefix) || !name.endsWith (temporarySuffix))
        return false;

    const auto middle = name.substring (static_cast<int> (std::strlen (temporaryPrefix)),
                                        name.length() - static_cast<int> (std::strlen (temporarySuffix)));
    const auto pid = middle.upToFirstOccurrenceOf ("-", false, false);
    const auto number = middle.fromFirstOccurrenceOf ("-", false, false);

    // Nine digits at most: every process id fits, and the number never overflows an int.
    return pid.isNotEmpty() && pid.length() <= 9 && pid.containsOnly ("0123456789") && number.isNotEmpty()
        && number.length() <= 10 && number.containsOnly ("0123456789");
}

// Common errno values get short wording; any other value takes strerror's text with its first
// letter lowered, so it can follow other words.
juce::String AtomicFileWriter::describeError (int errorNumber)
{
    switch (errorNumber)
    {
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EROFS: return "the disk is read-only";
        case EACCES:
        case EPERM: return "permission denied";
        case ENOENT: return "the folder does not exist";
        case ENOTDIR: return "a part of its path is not a folder";
        case ENAMETOOLONG: return "the name is too long";
        case EISDIR: return "it is a folder";
        case ELOOP: return "its links go round in circles";
        case EIO: return "the disk reported an error";
        default: break;
    }

    auto text = juce::String::fromUTF8 (std::strerror (errorNumber));
    return text.substring (0, 1).toLowerCase() + text.substring (1);
}
} // namespace vesk
