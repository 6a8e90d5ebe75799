/*
 * Checks and repairs UTF-8 byte by byte against the well-formedness rules. Every path goes through
 * wellFormedSequenceLength, which measures one sequence at a pointer. isWellFormedUtf8 walks whole
 * sequences and stops at the first failure. replaceMalformedUtf8 overwrites bad bytes in place,
 * and withMalformedUtf8Replaced copies a string only when the check fails.
 */
#include "vesk/files/Utf8Text.h"

#include <cstring>

namespace vesk
{
namespace
{
    bool isContinuation (std::uint8_t byte) noexcept
    {
        return (byte & 0xc0) == 0x80;
    }

    /** The length of the well-formed sequence at p, or 0 when none starts there. */
    std::size_t wellFormedSequenceLength (const std::uint8_t* p, const std::uint8_t* end) noexcept
    {
        const auto lead = p[0];

        if (lead < 0x80)
            return 1;

        // The range the second byte must lie in depends on the lead (RFC 3629's table).
        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            length = 2;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            // The tightened second-byte ranges refuse overlong forms (after 0xe0 and 0xf0),
            // surrogate halves (after 0xed) and values above U+10FFFF (after 0xf4).
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }

        // The length is checked before p[1] is read, so a sequence cut short by end never reads
        // past it.
        if (length == 0 || static_cast<std::size_t> (end - p) < length || p[1] < low || p[1] > high)
            return 0;

        for (std::size_t i = 2; i < length; ++i)
            if (!isContinuation (p[i]))
                return 0;

        return length;
    }
} // namespace

bool isWellFormedUtf8 (const char* bytes, std::size_t length) noexcept
{
    const auto* p = reinterpret_cast<const std::uint8_t*> (bytes);
    const auto* end = p + length;

    while (p < end)
    {
        const auto n = wellFormedSequenceLength (p, end);
        if (n == 0)
            return false;
        p += n;
    }

    return true;
}

void replaceMalformedUtf8 (std::uint8_t* begin, std::uint8_t* end) noexcept
{
    for (auto* p = begin; p < end;)
    {
        // A bad byte is replaced on its own and the scan resumes at the next byte. E0 80 80
        // becomes three '?': 0xe0 fails on its second byte, then each 0x80 fails as a lead.
        if (const auto n = wellFormedSequenceLength (p, end); n > 0)
            p += n;
        else
            *p++ = '?';
    }
}

juce::String withMalformedUtf8Replaced (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    // strlen stops at the first zero byte, so only the text before it is checked and copied.
    const auto length = std::strlen (utf8);

    if (isWellFormedUtf8 (utf8, length))
        return text;

    juce::MemoryBlock copy (utf8, length);
    auto* bytes = static_cast<std::uint8_t*> (copy.getData());
    replaceMalformedUtf8 (bytes, bytes + length);
    return juce::String::fromUTF8 (static_cast<const char*> (copy.getData()), static_cast<int> (length));
}
} // namespace vesk
