#pragma once

#include <juce_core/juce_core.h>

namespace tap::render
{
/** Makes SIGINT, SIGTERM and SIGHUP remove the file named by removeOnInterrupt() before the
    program ends as those signals end it. Called once, by the program, before rendering.
*/
void installInterruptCleanup();

/** The unfinished file that an interruption removes; a default File removes none. A path too
    long to keep is not removed (the next write into its folder removes it as stale).
*/
void removeOnInterrupt (const juce::File& file);
} // namespace tap::render
