#include "vesk/files/RegularFile.h"

#include <cstring>

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vesk
{
bool readRegularFile (const juce::File& file,
                      juce::int64 maxFileBytes,
                      juce::MemoryBlock& data,
                      juce::String& error,
                      juce::int64 maxBytesToRead)
{
    data.reset();
    const auto limit = maxBytesToRead >= 0 ? juce::jmin (maxBytesToRead, maxFileBytes) : maxFileBytes;
    const auto refuse = [&error] (const juce::String& why)
    {
        error = why;
        return false;
    };
    const auto tooLarge = "is larger than " + juce::String (maxFileBytes) + " bytes";

#if JUCE_WINDOWS
    if (!file.existsAsFile())
        return refuse ("is not a regular file");

    if (file.getSize() > maxFileBytes)
        return refuse (tooLarge);

    juce::FileInputStream in (file);
    if (!in.openedOk())
        return refuse ("cannot be opened");

    in.readIntoMemoryBlock (data, static_cast<juce::ssize_t> (limit));
#else
    // Opened without blocking and checked through the open descriptor: a FIFO would block the
    // caller for ever, a device could be endless, and a name checked before opening can be
    // swapped for one of those before the open.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse ("cannot be opened (" + juce::String (std::strerror (errno)) + ")");

    struct stat info
    {
    };
    const auto regular = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);

    if (regular && info.st_size <= maxFileBytes)
    {
        char chunk[16384];
        // One byte past the limit tells a file that grew since fstat.
        while (static_cast<juce::int64> (data.getSize()) <= limit)
        {
            const auto n = ::read (fd, chunk, sizeof (chunk));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            data.append (chunk, static_cast<size_t> (n));
        }
    }

    ::close (fd);

    if (!regular)
        return refuse ("is not a regular file");

    if (info.st_size > maxFileBytes || (limit == maxFileBytes && static_cast<juce::int64> (data.getSize()) > limit))
    {
        data.reset();
        return refuse (tooLarge);
    }
#endif
    if (static_cast<juce::int64> (data.getSize()) > limit)
        data.setSize (static_cast<size_t> (limit));

    return true;
}

} // namespace vesk
