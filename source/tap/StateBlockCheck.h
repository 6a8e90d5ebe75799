#pragma once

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
} // namespace tap
