#pragma once

#include <juce_core/juce_core.h>

namespace vesk
{
/** The bytes of a regular file (a link to one counts) of at most maxFileBytes, or its first
    maxBytesToRead bytes when that is 0 or more, without ever opening a folder, FIFO or device
    for longer than it takes to see what it is. False, with the reason, for anything else or a
    larger file.
*/
bool readRegularFile (const juce::File& file,
                      juce::int64 maxFileBytes,
                      juce::MemoryBlock& data,
                      juce::String& error,
                      juce::int64 maxBytesToRead = -1);
} // namespace vesk
