// Reading a file from outside must never block on a FIFO, run on for ever from a device or
// take more than its limit.

#include "vesk/files/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
// A fatal assertion in a void helper only leaves the helper; the calling test goes on.
void makeFifo (const juce::File& file)
{
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
}

TEST (PresetFileReading, OnlyRegularFilesWithinTheLimitAreRead)
{
    // A new Uuid in the name keeps separate runs from sharing a folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("wendrel-read-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto fifo = folder.getChildFile ("fifo");
    makeFifo (fifo);
    const auto exact = folder.getChildFile ("exact");
    // 100 bytes, all set to zero.
    juce::MemoryBlock bytes (100, true);
    ASSERT_TRUE (exact.replaceWithData (bytes.getData(), bytes.getSize()));

    juce::MemoryBlock data;
    juce::String why;
    EXPECT_FALSE (vesk::readRegularFile (fifo, 100, data, why)) << "must not block on a FIFO";
    EXPECT_EQ (why, "is not a regular file");
    // A device, a folder and a missing path are all refused like the FIFO.
    EXPECT_FALSE (vesk::readRegularFile (juce::File ("/dev/zero"), 100, data, why));
    EXPECT_FALSE (vesk::readRegularFile (folder, 100, data, why));
    EXPECT_FALSE (vesk::readRegularFile (folder.getChildFile ("missing"), 100, data, why));
    // A limit of 99 fails for 100 bytes while 100 passes, so the limit is inclusive.
    EXPECT_FALSE (vesk::readRegularFile (exact, 99, data, why));
    EXPECT_TRUE (why.startsWith ("is larger than"));
    EXPECT_TRUE (vesk::readRegularFile (exact, 100, data, why));
    EXPECT_EQ (data.getSize(), 100u);
    // With the extra argument 10, only the first 10 bytes are read.
    EXPECT_TRUE (vesk::readRegularFile (exact, 100, data, why, 10));
    EXPECT_EQ (data.getSize(), 10u);

    folder.deleteRecursively();
}
} // namespace
