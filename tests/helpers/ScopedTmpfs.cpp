/*
 * Mounts a size-limited tmpfs over a new folder, or records why it cannot. It can remount the
 * folder read-only and back, measure free space, and fill the mount with a file of zeros so that
 * an exact number of bytes stays free. Every mount call passes the same size and mode options, so
 * a remount keeps the original size. The destructor detaches the mount only if mounting succeeded,
 * but deletes the folder in every case.
 */
#include "helpers/ScopedTmpfs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace testing_helpers
{
namespace
{
    juce::String options (juce::int64 size)
    {
        return "size=" + juce::String (size) + ",mode=0755";
    }
} // namespace

ScopedTmpfs::ScopedTmpfs (const juce::File& where, juce::int64 sizeBytes)
    : folder (where)
    , size (sizeBytes)
{
    if (!folder.createDirectory().wasOk())
    {
        reason = "cannot create " + folder.getFullPathName();
        return;
    }

    const auto path = folder.getFullPathName().toStdString();

    if (mount ("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options (size).toRawUTF8()) != 0)
    {
        reason = "mounting a tmpfs is not permitted here (" + juce::String (std::strerror (errno)) + ")";
        return;
    }

    mounted = true;
}

ScopedTmpfs::~ScopedTmpfs()
{
    if (mounted)
        umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);

    folder.deleteRecursively (false);
}

bool ScopedTmpfs::remountReadOnly()
{
    return mounted
        && mount ("tmpfs",
                  folder.getFullPathName().toRawUTF8(),
                  "tmpfs",
                  MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                  options (size).toRawUTF8())
        == 0;
}

bool ScopedTmpfs::remountWritable()
{
    return mounted
        && mount ("tmpfs",
                  folder.getFullPathName().toRawUTF8(),
                  "tmpfs",
                  MS_REMOUNT | MS_NOSUID | MS_NODEV,
                  options (size).toRawUTF8())
        == 0;
}

juce::int64 ScopedTmpfs::getFreeBytes() const
{
    struct statvfs info = {};

    if (statvfs (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return -1;

    // f_bavail counts the blocks an unprivileged user may still take, in units of f_frsize bytes.
    return static_cast<juce::int64> (info.f_bavail) * static_cast<juce::int64> (info.f_frsize);
}

bool ScopedTmpfs::fillLeaving (juce::int64 freeBytes)
{
    if (!mounted)
        return false;

    const auto filler = folder.getChildFile ("filler").getFullPathName().toStdString();
    const auto fd = open (filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);

    if (fd < 0)
        return false;

    struct stat info = {};
    fstat (fd, &info);

    // The target is rounded down to whole pages. For example, an 8192-byte filler with 20480 bytes
    // free, asked to leave 5000, gives wanted 4096 and fillerSize 8192 + 20480 - 4096 = 24576,
    // which is six pages.
    const auto wanted = freeBytes / pageSize * pageSize;
    const auto fillerSize = static_cast<juce::int64> (info.st_size) + getFreeBytes() - wanted;
    // The filler is emptied and rewritten from the start, so the same call can shrink the file as
    // well as grow it. A negative size means the target is more than the mount can free.
    auto ok = fillerSize >= 0 && ftruncate (fd, 0) == 0;

    // Written, not truncated to size: tmpfs takes pages for a sparse file only when written.
    std::vector<char> zeros (static_cast<size_t> (pageSize), 0);

    for (juce::int64 written = 0; ok && written < fillerSize; written += pageSize)
        ok = ::write (fd, zeros.data(), static_cast<size_t> (std::min (pageSize, fillerSize - written))) > 0;

    close (fd);
    // Checked against the mount afterwards, since other files or partial pages can leave a
    // different amount free.
    return ok && getFreeBytes() == wanted;
}

void ScopedTmpfs::removeFiller()
{
    folder.getChildFile ("filler").deleteFile();
}
} // namespace testing_helpers
