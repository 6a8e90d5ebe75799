/*
 * Tests AtomicFileWriter, which writes through a temporary file beside the target and then
 * replaces the target. Each test works in a fresh TemporaryFolder and judges a write by its ok and
 * error fields, by the target's bytes through contentOf and by the folder listing through namesIn.
 * The cases are new and replaced files, kept permission bits, stream writers that seek back or
 * give up, and targets that are not regular files. Links, temporary file names, clean-up after
 * ended processes, a writer killed half way, and a small tmpfs that is filled or made read-only
 * are covered as well.
 */
#include "vesk/files/AtomicFileWriter.h"
#include "helpers/ScopedTmpfs.h"
#include "helpers/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using testing_helpers::namesIn;
using testing_helpers::ScopedTmpfs;
using testing_helpers::TemporaryFolder;
using vesk::AtomicFileWriter;

/** Pseudo-random bytes, so that a file cut short or shifted never compares equal. */
juce::MemoryBlock patternBytes (size_t size, int seed)
{
    // The same seed always gives the same bytes, so the expected content can be rebuilt after the
    // write.
    juce::MemoryBlock block (size);
    juce::Random random (seed);

    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<char> (random.nextInt (256));

    return block;
}

/** The file's bytes, as a string: comparing two empty memory blocks passes a null pointer
    to memcmp inside the framework.
*/
std::string contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

std::string asText (const juce::MemoryBlock& block)
{
    // Converts the expected bytes the same way contentOf converts the file, so both sides compare
    // as std::string.
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

mode_t typeOf (const juce::File& file)
{
    struct stat info = {};
    // lstat reports a link as a link rather than its pointee. The result is 0 when the call fails,
    // for example on a missing path, and the cases expect that value for targets that do not
    // exist.
    return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

/** A process id that no process has: a child that has exited and been reaped. */
pid_t deadProcessId()
{
    const auto pid = fork();

    // The child leaves with _exit, so it runs no exit handlers or test code of the parent.
    if (pid == 0)
        _exit (0);

    waitpid (pid, nullptr, 0);
    return pid;
}

class SafeFileWrite : public ::testing::Test
{
protected:
    // folder refers into temporary, so it must be declared after it, because members are
    // initialised in declaration order.
    TemporaryFolder temporary{ "wendrel-writer" };
    const juce::File& folder = temporary.getFile();
};

//==============================================================================================
// Writing

TEST_F (SafeFileWrite, WritesNewAndReplacesOldFilesLeavingNothingElse)
{
    struct Case
    {
        const char* what;
        juce::String name;
        const char* before; // nullptr: no file yet
        size_t size;
    };

    // The names of 230 and 245 "e"s plus the 10 bytes of ".tappreset" are 240 and 255 bytes long.
    // This checks that the temporary name does not grow with the target name.
    const Case cases[] = {
        { "new file", "Echo.tappreset", nullptr, 3000 },
        { "longer than before", "Echo.tappreset", "old", 200000 },
        { "shorter than before", "Echo.tappreset", "a much longer old content than the new one", 5 },
        { "empty", "Echo.tappreset", "old", 0 },
        { "240-byte name", juce::String::repeatedString ("e", 230) + ".tappreset", "old", 100 },
        { "255-byte name", juce::String::repeatedString ("e", 245) + ".tappreset", nullptr, 100 },
        { "name with dots and spaces", "Echo 1.5 .txt.tappreset", nullptr, 100 },
    };

    // The seed is raised for each case, so no two cases write the same bytes.
    int seed = 0;

    for (const auto& c : cases)
    {
        const auto target = folder.getChildFile (c.name);
        // Clears any file of the same name left by an earlier case before the optional old content
        // is written.
        target.deleteFile();

        if (c.before != nullptr)
        {
            ASSERT_TRUE (target.replaceWithText (c.before)) << c.what;
        }

        const auto bytes = patternBytes (c.size, ++seed);
        const auto result = AtomicFileWriter::write (target, bytes.getData(), bytes.getSize());

        EXPECT_TRUE (result.ok) << c.what << ": " << result.error;
        EXPECT_TRUE (result.error.isEmpty()) << c.what;
        EXPECT_EQ (contentOf (target), asText (bytes)) << c.what;
        // Only the target is listed, so no temporary file is left behind.
        EXPECT_EQ (namesIn (folder), juce::StringArray (c.name)) << c.what;
        target.deleteFile();
    }
}

TEST_F (SafeFileWrite, ReplacedFileKeepsItsPermissionBits)
{
    const auto target = folder.getChildFile ("Echo.tappreset");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // 0640 differs from the mode a new file would get here, so reading it back shows that the old
    // bits were carried over.
    ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    ASSERT_TRUE (AtomicFileWriter::write (target, "new", 3).ok);

    struct stat info = {};
    ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type
    // bits.
    EXPECT_EQ (info.st_mode & 07777, 0640u);
}

TEST_F (SafeFileWrite, StreamWriterCanSeekBackOrAbandon)
{
    const auto target = folder.getChildFile ("out.wav");

    // As an audio file writer does: a header with a placeholder, the data, the header again.
    const auto written = AtomicFileWriter::write (target,
                                                  [] (juce::OutputStream& out)
                                                  {
                                                      out.writeText ("SIZE=????;", false, false, nullptr);
                                                      for (int i = 0; i < 20000; ++i)
                                                          out.writeText ("data ", false, false, nullptr);
                                                      return out.setPosition (5)
                                                          && out.writeText ("9999", false, false, nullptr)
                                                          && out.setPosition (out.getPosition() + 1);
                                                  });
    ASSERT_TRUE (written.ok) << written.error;
    EXPECT_EQ (target.getSize(), 10 + 5 * 20000);
    EXPECT_TRUE (target.loadFileAsString().startsWith ("SIZE=9999;data data "));

    const auto abandoned = AtomicFileWriter::write (target,
                                                    [] (juce::OutputStream& out)
                                                    {
                                                        out.writeText ("half", false, false, nullptr);
                                                        // Returning false abandons the write: the old
                                                        // content stays and no temporary file remains.
                                                        return false;
                                                    });
    EXPECT_FALSE (abandoned.ok);
    EXPECT_EQ (abandoned.error, "its content could not be made");
    EXPECT_TRUE (target.loadFileAsString().startsWith ("SIZE=9999;"));
    EXPECT_EQ (namesIn (folder), juce::StringArray ("out.wav"));
}

//==============================================================================================
// Targets

TEST_F (SafeFileWrite, RefusesWhatIsNotARegularFileAndChangesNothing)
{
    const auto sub = folder.getChildFile ("sub");
    ASSERT_TRUE (sub.createDirectory().wasOk());
    ASSERT_TRUE (sub.getChildFile ("inside").replaceWithText ("kept"));

    const auto fifo = folder.getChildFile ("pipe");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);

    const auto socketFile = folder.getChildFile ("sock");
    const auto sock = socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address keeps the last byte of sun_path zero, so the copied path stays terminated
    // even if it is cut.
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (bind (sock, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);

    const auto device = folder.getChildFile ("null");
    // Making a device node may be refused without privileges, so the device case is only added
    // when it was made.
    const auto haveDevice = mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0;

    const auto loop = folder.getChildFile ("loop");
    // loop points to loop2 and loop2 back to loop, a cycle of two links.
    ASSERT_EQ (symlink ("loop2", loop.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("loop", folder.getChildFile ("loop2").getFullPathName().toRawUTF8()), 0);

    const auto linkToFolder = folder.getChildFile ("linked");
    ASSERT_TRUE (sub.createSymbolicLink (linkToFolder, false));

    struct Case
    {
        juce::File target;
        mode_t typeAfter;
        juce::String error;
    };

    // typeAfter is what lstat sees after the refused write: the unchanged type, or 0 where nothing
    // exists. The link to a folder keeps its type but gets the folder's error, so the check looks
    // through links.
    std::vector<Case> cases = {
        { sub, S_IFDIR, "it is a folder" },
        { linkToFolder, S_IFLNK, "it is a folder" },
        { fifo, S_IFIFO, "it is not a regular file but a device, pipe or socket" },
        { socketFile, S_IFSOCK, "it is not a regular file but a device, pipe or socket" },
        { loop, S_IFLNK, "its links go round in circles" },
        { folder.getChildFile ("missing/Echo.tappreset"), 0, "the folder does not exist" },
        { folder.getChildFile ("pipe/Echo.tappreset"), 0, "a part of its path is not a folder" },
        { juce::File(), 0, "it has no full path" },
    };

    if (haveDevice)
        cases.push_back ({ device, S_IFCHR, "it is not a regular file but a device, pipe or socket" });

    const auto before = namesIn (folder);

    for (const auto& c : cases)
    {
        const auto path = c.target.getFullPathName();
        // checkTarget must give the same message that write then reports.
        EXPECT_EQ (AtomicFileWriter::checkTarget (c.target).error, c.error) << path;

        const auto result = AtomicFileWriter::write (c.target, "x", 1);

        EXPECT_FALSE (result.ok) << path;
        EXPECT_EQ (result.error, c.error) << path;
        EXPECT_EQ (typeOf (c.target), c.typeAfter) << path;
    }

    // Each refusal changed nothing: same names in the folder, and the file in sub keeps its
    // content.
    EXPECT_EQ (namesIn (folder), before);
    EXPECT_EQ (namesIn (sub), juce::StringArray ("inside"));
    EXPECT_EQ (sub.getChildFile ("inside").loadFileAsString(), "kept");
    close (sock);
}

TEST_F (SafeFileWrite, LinksAreFollowedAndStayLinks)
{
    const auto real = folder.getChildFile ("real");
    ASSERT_TRUE (real.createDirectory().wasOk());
    const auto file = real.getChildFile ("Echo.tappreset");
    ASSERT_TRUE (file.replaceWithText ("old"));

    const auto relative = folder.getChildFile ("relative.tappreset");
    // A relative link, a link to that link, and a dangling link to a file that does not exist yet.
    ASSERT_EQ (symlink ("real/Echo.tappreset", relative.getFullPathName().toRawUTF8()), 0);
    const auto chained = folder.getChildFile ("chained.tappreset");
    ASSERT_TRUE (relative.createSymbolicLink (chained, false));
    const auto dangling = folder.getChildFile ("dangling.tappreset");
    ASSERT_EQ (symlink ("real/New.tappreset", dangling.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        juce::File link, pointee;
    };

    const Case cases[] = { { relative, file }, { chained, file }, { dangling, real.getChildFile ("New.tappreset") } };
    int seed = 0;

    for (const auto& c : cases)
    {
        const auto bytes = patternBytes (5000, ++seed);
        AtomicFileWriter writer (c.link);
        EXPECT_EQ (writer.getFinalFile(), c.pointee);
        // The temporary file sits beside the pointee and not beside the link, so the final replace
        // stays inside one folder.
        EXPECT_EQ (writer.getTemporaryFile().getParentDirectory(), real) << "written beside the file";
        ASSERT_NE (writer.getStream(), nullptr);
        writer.getStream()->write (bytes.getData(), bytes.getSize());
        const auto result = writer.commit();

        EXPECT_TRUE (result.ok) << result.error;
        // After commit the link is still a link, and the new bytes are in its pointee.
        EXPECT_EQ (typeOf (c.link), static_cast<mode_t> (S_IFLNK));
        EXPECT_EQ (contentOf (c.pointee), asText (bytes));
    }

    // The dangling link's write created New.tappreset in real.
    EXPECT_EQ (namesIn (real), juce::StringArray ("Echo.tappreset", "New.tappreset"));
    EXPECT_EQ (namesIn (folder),
               juce::StringArray ("chained.tappreset", "dangling.tappreset", "real", "relative.tappreset"));
}

//==============================================================================================
// Temporary files

TEST_F (SafeFileWrite, TemporaryNamesAreShortAndNeverTakeTheTargetsExtension)
{
    // A 255-byte target name, yet the temporary name stays under 40 characters.
    const auto target = folder.getChildFile (juce::String::repeatedString ("e", 245) + ".tappreset");
    AtomicFileWriter writer (target);
    const auto name = writer.getTemporaryFile().getFileName();

    EXPECT_TRUE (AtomicFileWriter::isTemporaryFileName (name)) << name;
    EXPECT_TRUE (name.startsWith (".wendrel-" + juce::String (static_cast<int> (getpid())) + "-")) << name;
    EXPECT_TRUE (name.endsWith (".tmp")) << name;
    EXPECT_LT (name.length(), 40);

    // Rejected names, in order: wrong prefix, no process id, no counter, a non-digit process id,
    // and the wrong ending.
    for (const auto* other :
         { "x.tmp", ".wendrel-.tmp", ".wendrel-12-.tmp", ".wendrel-1x-2.tmp", ".wendrel-12-3.tappreset" })
        EXPECT_FALSE (AtomicFileWriter::isTemporaryFileName (other)) << other;
}

TEST_F (SafeFileWrite, OnlyTemporaryFilesOfEndedProcessesAreRemoved)
{
    // The process id of a child that has exited and been reaped.
    const auto dead = juce::String (static_cast<int> (deadProcessId()));
    const auto own = juce::String (static_cast<int> (getpid()));

    const juce::StringArray stale{ ".wendrel-" + dead + "-1.tmp", ".wendrel-" + dead + "-77.tmp" };
    const juce::StringArray kept{
        ".wendrel-" + own + "-1.tmp",   // a write of this process may be under way
        ".wendrel-1-1.tmp",             // process 1 always runs
        ".wendrel-" + dead + "-1.tmpx", // not the pattern
        "Echo.tappreset",
        ".wendrel-x-1.tmp",
    };

    for (const auto& name : stale)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("stale"));
    for (const auto& name : kept)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("kept"));

    // A folder or a link of the pattern is not this writer's: it only ever makes regular files.
    ASSERT_TRUE (folder.getChildFile (".wendrel-" + dead + "-2.tmp").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Echo.tappreset")
                     .createSymbolicLink (folder.getChildFile (".wendrel-" + dead + "-3.tmp"), false));

    // Only the two regular files of the dead process count. Names with this process's id, process
    // 1, a wrong ending or a non-digit id are kept, and so are the folder and the link.
    EXPECT_EQ (AtomicFileWriter::removeStaleTemporaryFiles (folder), 2);

    auto expected = kept;
    expected.add (".wendrel-" + dead + "-2.tmp");
    expected.add (".wendrel-" + dead + "-3.tmp");
    // sort (false) orders case-sensitively, so the list can be compared with namesIn element by
    // element.
    expected.sort (false);
    EXPECT_EQ (namesIn (folder), expected);
    // The link was removed neither itself nor through its pointee: the file it points to keeps its
    // content.
    EXPECT_EQ (folder.getChildFile ("Echo.tappreset").loadFileAsString(), "kept");
}

// A writer killed half way leaves its temporary file and the old target; the next write in
// that folder clears the leftover.
TEST_F (SafeFileWrite, KilledWriterLeavesTheTargetIntactAndTheNextWriteCleansUp)
{
    const auto target = folder.getChildFile ("Echo.tappreset");
    const auto old = patternBytes (10000, 1);
    ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));

    int ready[2];
    // The pipe lets the parent wait until the child has written and flushed half of its bytes.
    ASSERT_EQ (pipe (ready), 0);
    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // Only the write and a signal to the parent, then wait for the kill.
        const auto bytes = patternBytes (100000, 2);
        AtomicFileWriter::write (target,
                                 [&bytes, &ready] (juce::OutputStream& out)
                                 {
                                     // Half of 100000 is 50000 bytes, the size the leftover must
                                     // have.
                                     out.write (bytes.getData(), bytes.getSize() / 2);
                                     out.flush();
                                     const char byte = 1;
                                     [[maybe_unused]] const auto sent = ::write (ready[1], &byte, 1);
                                     // The lambda never returns, so the write is never committed;
                                     // the child only ends by the parent's kill.
                                     for (;;)
                                         pause();
                                     return true;
                                 });
        // Keeps the forked child from running the rest of the test if the write ever returns.
        _exit (1);
    }

    // With its own write end closed, the parent's read returns 0 instead of blocking if the child
    // dies before signalling.
    close (ready[1]);
    char byte = 0;
    ASSERT_EQ (read (ready[0], &byte, 1), 1) << "the child wrote half and said so";
    close (ready[0]);
    // SIGKILL cannot be caught, so the writer gets no chance to clean up.
    kill (child, SIGKILL);
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFSIGNALED (status));

    auto names = namesIn (folder);
    // The leftover sorts first because "." comes before "E".
    ASSERT_EQ (names.size(), 2);
    const auto leftover = names[0];
    EXPECT_TRUE (leftover.startsWith (".wendrel-" + juce::String (static_cast<int> (child)) + "-")) << leftover;
    EXPECT_EQ (names[1], "Echo.tappreset");
    EXPECT_EQ (folder.getChildFile (leftover).getSize(), 50000);
    EXPECT_EQ (contentOf (target), asText (old));

    const auto fresh = patternBytes (20000, 3);
    // The child has ended, so this write in the same folder removes its leftover.
    ASSERT_TRUE (AtomicFileWriter::write (target, fresh.getData(), fresh.getSize()).ok);

    EXPECT_EQ (namesIn (folder), juce::StringArray ("Echo.tappreset"));
    EXPECT_EQ (contentOf (target), asText (fresh));
}

//==============================================================================================
// A real full or read-only disk

class SafeFileWriteOnTmpfs : public SafeFileWrite
{
protected:
    void SetUp() override
    {
        // A 1 MiB tmpfs inside the test folder. Mounting it may be refused, and then the test is
        // skipped with the helper's reason.
        disk = std::make_unique<ScopedTmpfs> (folder.getChildFile ("disk"), 1024 * 1024);

        if (!disk->isMounted())
            GTEST_SKIP() << disk->getReason();

        files = disk->getFolder().getChildFile ("files");
        ASSERT_TRUE (files.createDirectory().wasOk());
        target = files.getChildFile ("Echo.tappreset");
        ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));
    }

    // TearDown runs before the members are destroyed, so the disk is released before the temporary
    // folder goes.
    void TearDown() override { disk.reset(); }

    void expectUntouched (const juce::String& what)
    {
        EXPECT_EQ (contentOf (target), asText (old)) << what;
        EXPECT_EQ (namesIn (files), juce::StringArray ("Echo.tappreset")) << what;
    }

    std::unique_ptr<ScopedTmpfs> disk;
    juce::File files, target;
    const juce::MemoryBlock old = patternBytes (9000, 7);
    // Ten pages and a bit: the cut points below fall into its first, middle and last page.
    const juce::MemoryBlock fresh = patternBytes (10 * ScopedTmpfs::pageSize + 100, 8);
};

TEST_F (SafeFileWriteOnTmpfs, DiskFullAtAnyPointLeavesTheOldFileAndNoTemporaryFile)
{
    struct Cut
    {
        const char* where;
        juce::int64 freePages;
    };

    // With 0, 5 or 10 free pages the write fails on the first, the sixth or the eleventh and last
    // page.
    const Cut cuts[] = { { "first page", 0 }, { "middle", 5 }, { "last page", 10 } };

    const std::function<bool (juce::OutputStream&)> ways[] = {
        [this] (juce::OutputStream& out) { return out.write (fresh.getData(), fresh.getSize()); },
        [this] (juce::OutputStream& out)
        {
            // Small pieces, as an XML or audio writer makes them.
            for (size_t at = 0; at < fresh.getSize(); at += 1000)
                if (!out.write (static_cast<const char*> (fresh.getData()) + at,
                                std::min<size_t> (1000, fresh.getSize() - at)))
                    return false;
            return true;
        },
    };

    for (const auto& cut : cuts)
    {
        for (size_t way = 0; way < std::size (ways); ++way)
        {
            const auto what = juce::String (cut.where) + (way == 0 ? ", one write" : ", small writes");
            // Fills the disk so that exactly this many bytes stay free.
            ASSERT_TRUE (disk->fillLeaving (cut.freePages * ScopedTmpfs::pageSize)) << what;

            const auto result = AtomicFileWriter::write (target, ways[way]);

            EXPECT_FALSE (result.ok) << what;
            EXPECT_EQ (result.error, "the disk is full") << what;
            expectUntouched (what);
            // Free space is back to exactly what was left, so the partial temporary file was
            // removed.
            EXPECT_EQ (disk->getFreeBytes(), cut.freePages * ScopedTmpfs::pageSize) << what << ": the space is back";
        }
    }

    // With the filler gone the same write succeeds, showing that the failures came from the lack
    // of space.
    disk->removeFiller();
    const auto result = AtomicFileWriter::write (target, fresh.getData(), fresh.getSize());
    EXPECT_TRUE (result.ok) << result.error;
    EXPECT_EQ (contentOf (target), asText (fresh));
}

TEST_F (SafeFileWriteOnTmpfs, ReadOnlyDiskIsReportedAndTheFileStays)
{
    // Remounting read-only makes every write to the disk fail while the old file stays readable.
    ASSERT_TRUE (disk->remountReadOnly());

    const auto result = AtomicFileWriter::write (target, fresh.getData(), fresh.getSize());

    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.error, "the disk is read-only");
    expectUntouched ("read-only");
}
} // namespace
