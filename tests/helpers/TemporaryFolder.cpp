/*
 * Picks a folder name in the system temporary folder that does not exist yet, built from the
 * prefix, the process id and random hex, then creates the folder. The destructor deletes it
 * recursively. namesIn lists a folder's entry names, sorted, for comparing a folder before and
 * after an operation.
 */
#include "helpers/TemporaryFolder.h"

#include <unistd.h>

namespace testing_helpers
{
TemporaryFolder::TemporaryFolder (const juce::String& prefix)
{
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto& random = juce::Random::getSystemRandom();

    // createDirectory succeeds on an existing folder, so the name must be new already.
    do
        folder = base.getChildFile (prefix + "-" + juce::String (static_cast<int> (getpid())) + "-"
                                    + juce::String::toHexString (random.nextInt()));
    while (folder.exists());

    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively (false);
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    // Sorted case-sensitively, so the result does not depend on the order the directory iterator
    // returns.
    names.sort (false);
    return names;
}
} // namespace testing_helpers
