#include "tap/StateBlockCheck.h"

#include "vesk/files/Utf8Text.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tap
{
namespace
{
    // A saved state is two levels deep; anything far deeper is not one, and would only
    // deepen the reader's recursion.
    constexpr int maximumDepth = 32;

    // The framework's variant type markers, as its value encoding writes them.
    enum Marker : std::uint8_t
    {
        intMarker = 1,
        boolTrueMarker = 2,
        boolFalseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        arrayMarker = 7,
        binaryMarker = 8
    };

    /** Reads the block with the reader's own steps, checking each count before the reader
        would act on it. Given writable bytes, it also mends the texts in them as it passes.
    */
    class BoundsWalk
    {
    public:
        BoundsWalk (const void* data, std::size_t numBytes)
            : input (data, numBytes, false)
            , blockSize (static_cast<std::int64_t> (numBytes))
        {
        }

        BoundsWalk (void* writableData, std::size_t numBytes)
            : BoundsWalk (static_cast<const void*> (writableData), numBytes)
        {
            writable = static_cast<std::uint8_t*> (writableData);
        }

        enum class Tree
        {
            refused,
            invalid, // the reader returns an invalid tree here and reads no further
            valid
        };

        Tree tree (int depth)
        {
            if (depth > maximumDepth)
                return Tree::refused;

            if (!readName())
                return Tree::invalid;

            std::int64_t numProperties = 0;
            if (!readCount (numProperties))
                return Tree::refused;

            if (numProperties < 0)
                return Tree::valid; // the reader stops at a negative property count

            for (std::int64_t i = 0; i < numProperties && !input.isExhausted(); ++i)
                if (readName() && !value (depth + 1))
                    return Tree::refused;

            std::int64_t numChildren = 0;
            if (!readCount (numChildren))
                return Tree::refused;

            for (std::int64_t i = 0; i < numChildren; ++i)
            {
                const auto child = tree (depth + 1);
                if (child != Tree::valid)
                    return child == Tree::refused ? Tree::refused : Tree::valid;
            }

            return Tree::valid;
        }

    private:
        bool value (int depth)
        {
            if (depth > maximumDepth)
                return false;

            std::int64_t numBytes = 0;
            if (!readCount (numBytes))
                return false;

            if (numBytes <= 0)
                return true;

            switch (static_cast<std::uint8_t> (input.readByte()))
            {
                case intMarker: input.readInt(); return true;
                case int64Marker: input.readInt64(); return true;
                case doubleMarker: mendDouble(); return true;
                case boolTrueMarker:
                case boolFalseMarker: return true;
                case arrayMarker: return array (depth);
                case stringMarker: mendText (numBytes - 1); return true;
                case binaryMarker:
                default: input.skipNextBytes (numBytes - 1); return true;
            }
        }

        bool array (int depth)
        {
            std::int64_t numItems = 0;
            if (!readCount (numItems))
                return false;

            for (std::int64_t i = 0; i < numItems && !input.isExhausted(); ++i)
                if (!value (depth + 1))
                    return false;

            return true;
        }

        /** The framework's compressed integer, read as it reads it. False for a count larger
            than the block, and for the one encoding (minus 2^31 negated) no int can hold.
        */
        bool readCount (std::int64_t& count)
        {
            count = 0;
            const auto sizeByte = static_cast<std::uint8_t> (input.readByte());
            const auto numBytes = sizeByte & 0x7f;

            if (sizeByte == 0 || numBytes > 4)
                return true; // the reader takes these as 0

            std::uint8_t bytes[4] = {};
            if (input.read (bytes, numBytes) != numBytes)
                return true;

            const auto magnitude = static_cast<std::int64_t> (juce::ByteOrder::littleEndianInt (bytes));
            const auto asInt = static_cast<std::int32_t> (static_cast<std::uint32_t> (magnitude));

            if ((sizeByte & 0x80) != 0 && asInt == std::numeric_limits<std::int32_t>::min())
                return false;

            count = (sizeByte & 0x80) != 0 ? -static_cast<std::int64_t> (asInt) : asInt;
            return count <= blockSize;
        }

        /** Passes a zero-terminated name as the reader's readString does; false for an empty
            one (the reader's end of a tree or of a property list).
        */
        bool readName()
        {
            const auto start = static_cast<std::size_t> (input.getPosition());
            const auto size = static_cast<std::size_t> (blockSize);

            if (start >= size)
                return false;

            const auto* data = static_cast<const std::uint8_t*> (input.getData());
            const auto* zero = static_cast<const std::uint8_t*> (std::memchr (data + start, 0, size - start));
            const auto length = zero != nullptr ? static_cast<std::size_t> (zero - (data + start)) : size - start;

            if (writable != nullptr)
                vesk::replaceMalformedUtf8 (writable + start, writable + start + length);

            input.setPosition (static_cast<juce::int64> (start + length + 1));
            return length > 0;
        }

        /** Passes a number, turning a NaN into infinity: the framework writes a NaN as text
            through a conversion to int, which is undefined, and reads the id of every entry
            as text. Infinity prints safely and is as unusable as a value (the default applies).
        */
        void mendDouble()
        {
            const auto start = input.getPosition();

            if (const auto number = input.readDouble();
                writable != nullptr && std::isnan (number) && input.getPosition() == start + 8)
            {
                const auto infinity = std::numeric_limits<double>::infinity();
                juce::uint64 bits = 0;
                std::memcpy (&bits, &infinity, sizeof (bits));
                bits = juce::ByteOrder::swapIfBigEndian (bits); // stored little-endian
                std::memcpy (writable + start, &bits, sizeof (bits));
            }
        }

        /** Passes a text value of numBytes bytes (as far as the block goes). */
        void mendText (std::int64_t numBytes)
        {
            const auto start = input.getPosition();
            const auto end = std::min (start + numBytes, static_cast<juce::int64> (blockSize));

            if (writable != nullptr)
                vesk::replaceMalformedUtf8 (writable + start, writable + end);

            input.setPosition (end);
        }

        juce::MemoryInputStream input;
        std::int64_t blockSize;
        std::uint8_t* writable = nullptr;
    };
} // namespace

bool isValueTreeDataWithinBounds (const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return true;

    return BoundsWalk (data, numBytes).tree (0) != BoundsWalk::Tree::refused;
}

juce::ValueTree readStateBlock (const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    juce::MemoryBlock copy (data, numBytes);

    if (BoundsWalk (copy.getData(), copy.getSize()).tree (0) == BoundsWalk::Tree::refused)
        return {};

    return juce::ValueTree::readFromData (copy.getData(), copy.getSize());
}
} // namespace tap
