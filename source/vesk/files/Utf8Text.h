#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace vesk
{
/** Well-formed UTF-8 for text that comes from outside: saved states, preset files, arguments.

    The framework's text functions step over a character by what its first byte claims,
    without looking at the bytes they skip. In text that is not well-formed UTF-8 a step can
    jump a string's terminating zero (and read on past its end) or the markup a byte-wise
    check has seen (and parse a document other than the one that was checked). Well-formed
    means: every sequence in its shortest form, no surrogate halves, nothing above U+10FFFF.
*/

/** Whether the bytes are well-formed UTF-8 (a zero byte counts as a character). */
bool isWellFormedUtf8 (const char* bytes, std::size_t length) noexcept;

/** Replaces each byte in [begin, end) that no well-formed sequence covers with '?'. */
void replaceMalformedUtf8 (std::uint8_t* begin, std::uint8_t* end) noexcept;

/** The text with each byte that no well-formed sequence covers replaced by '?'; the same text
    when it is well-formed.
*/
juce::String withMalformedUtf8Replaced (const juce::String& text);
} // namespace vesk
