#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace tap::render
{
/** The whole renderer as its command line sees it: reads the arguments (without the program
    name), renders, and reports. Errors and warnings are one line each on `err`, progress of
    long renders goes to `err` too, the summary and the peak levels to `out`.

    Returns 0 on success, 1 when the render failed and 2 when the arguments are wrong.
    `errIsTerminal` makes the progress one line rewritten in place.
*/
int runCommandLine (const juce::StringArray& arguments,
                    std::ostream& out,
                    std::ostream& err,
                    bool errIsTerminal = false);

/** The same from the program's own `argc` and `argv`: an argument that is not valid UTF-8
    (a file name in another encoding, say) is a wrong argument, reported by its position.
*/
int runCommandLine (int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal);

/** The given bytes, one zero-terminated argument each, as text; fails naming the first
    argument (counted from 1) that is not valid UTF-8, which the framework's strings would
    read past its end.
*/
juce::Result decodeArguments (int count, const char* const* bytes, juce::StringArray& arguments);

/** Whether the bytes are well-formed UTF-8 (vesk::isWellFormedUtf8): the framework's strings
    misread anything else, overlong forms included.
*/
bool isUtf8Text (const char* bytes, size_t length);
} // namespace tap::render
