#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace tap
{
/** Whether the framework's value tree reader can safely be given these bytes.

    The reader believes every count and size it finds. A damaged or hostile block that claims
    two billion properties, children or array items, or a value of two gigabytes, makes it
    loop or allocate for that long: the host hangs or runs out of memory. This walks the
    block as the reader would and refuses one that claims more entries, or a larger value,
    than the whole block has bytes, or that nests more deeply than any saved state does.

    A block that merely ends early passes: the reader applies what is there, and nothing it
    reads can then cost more than the block's size.
*/
bool isValueTreeDataWithinBounds (const void* data, std::size_t numBytes);

/** The tree a saved state block holds, read safely: an invalid tree when the block is refused
    (see isValueTreeDataWithinBounds) or holds none.

    The reader is given a copy in which every byte of a name or a text value that is not part
    of well-formed UTF-8 is replaced by '?'. The framework's text functions trust a malformed
    sequence's lead byte: trimming a text that ends in one steps over its terminating zero and
    reads on past the end of the text. A number that is NaN becomes infinity: the framework
    turns a NaN into text through an undefined conversion to int, and takes every entry's id
    as text. Our own blocks hold only well-formed text and finite numbers, so they read exactly
    as before; a damaged one keeps every other number and loses only the bad bytes.
*/
juce::ValueTree readStateBlock (const void* data, std::size_t numBytes);
} // namespace tap
