/*
 * Walks a WAV, RF64 or AIFF file's chunk list by reading at explicit positions, never following a
 * stated size past the file's real length. It checks the format chunk through checkWavFormat or
 * checkAiffFormat and returns the first problem it finds as text. openCheckedInput runs that walk
 * first and rewinds the stream. It then picks the framework's WAV or AIFF format from the first
 * four bytes and hands the stream to it. Finally it caps the reported length by what the file size
 * can hold.
 */
#include "render/AudioFileCheck.h"

#include <cstdint>
#include <cstring>

namespace tap::render
{
namespace
{
    using Byte = std::uint8_t;

    bool is (const Byte* id, const char* name)
    {
        // Compares exactly four bytes; both sides must have four readable bytes.
        return std::memcmp (id, name, 4) == 0;
    }

    juce::String chunkName (const Byte* id)
    {
        // Only printable ASCII other than a quote is shown, so a binary or quote-bearing ID still
        // yields a sensible message.
        for (int i = 0; i < 4; ++i)
            if (id[i] < 0x20 || id[i] > 0x7e || id[i] == '\'')
                return "a chunk";

        return "the '" + juce::String (reinterpret_cast<const char*> (id), 4) + "' chunk";
    }

    bool readAt (juce::InputStream& input, juce::int64 position, Byte* destination, int numBytes)
    {
        // A failed seek and a short read both count as failure.
        return input.setPosition (position) && input.read (destination, numBytes) == numBytes;
    }

    /** Numbers in the file's own byte order: little-endian in WAV, big-endian in AIFF. */
    struct ByteOrder
    {
        bool bigEndian = false;

        juce::uint32 u16 (const Byte* p) const
        {
            // The bytes 0x12 0x34 give 0x1234 big-endian and 0x3412 little-endian; the wider reads
            // are built from these halves.
            return bigEndian ? (juce::uint32 (p[0]) << 8 | p[1]) : (juce::uint32 (p[1]) << 8 | p[0]);
        }

        juce::uint32 u32 (const Byte* p) const
        {
            return bigEndian ? (u16 (p) << 16 | u16 (p + 2)) : (u16 (p + 2) << 16 | u16 (p));
        }

        juce::uint64 u64 (const Byte* p) const
        {
            return bigEndian ? (juce::uint64 (u32 (p)) << 32 | u32 (p + 4))
                             : (juce::uint64 (u32 (p + 4)) << 32 | u32 (p));
        }
    };

    juce::String checkChannels (const char* chunk, juce::int64 numChannels, int maxChannels)
    {
        // Takes a 64-bit count, so a negative AIFF count arrives intact and is reported as below
        // 1.
        if (numChannels >= 1 && numChannels <= maxChannels)
            return {};

        return "the " + juce::String (chunk) + " chunk claims " + juce::String (numChannels) + " channels; "
            + (numChannels < 1 ? juce::String ("a file has at least 1")
                               : "at most " + juce::String (maxChannels) + " are accepted");
    }

    juce::String checkWavFormat (juce::InputStream& input, juce::int64 body, juce::uint32 size, int maxChannels)
    {
        if (size < 16)
            return "the fmt chunk is only " + juce::String (size) + " bytes long";

        // Forty bytes reach through the extensible layout's sub-format identifier at offset 24;
        // when the chunk is shorter, the unread tail stays zero.
        Byte fmt[40] = {};
        if (!readAt (input, body, fmt, static_cast<int> (juce::jmin<juce::uint32> (size, sizeof (fmt)))))
            return "the fmt chunk cannot be read";

        // WAV and RF64 are little-endian, hence the default order.
        const ByteOrder order;
        // The channel count sits at offset 2, the format tag at 0 and the bits per sample at 14.
        if (auto problem = checkChannels ("fmt", order.u16 (fmt + 2), maxChannels); problem.isNotEmpty())
            return problem;

        auto format = order.u16 (fmt);
        constexpr juce::uint32 extensible = 0xfffe, pcm = 1, floatingPoint = 3;

        if (format == extensible)
        {
            if (size < 40)
                return "the fmt chunk is " + juce::String (size) + " bytes long, too short for the extensible format";

            format = order.u16 (fmt + 24); // the first field of the sub-format's identifier
        }

        if (format != pcm && format != floatingPoint)
            return "the samples are in format 0x"
                + juce::String::toHexString (static_cast<int> (format)).paddedLeft ('0', 4)
                + ": only PCM and floating point samples are read";

        const auto bits = order.u16 (fmt + 14);
        const auto readable =
            format == floatingPoint ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);

        if (!readable)
            return "the fmt chunk claims " + juce::String (bits) + "-bit "
                + (format == floatingPoint ? "floating point " : "")
                + "samples; 8, 16, 24 and 32-bit integers and 32-bit floating point are read";

        return {};
    }

    juce::String checkAiffFormat (juce::InputStream& input, juce::int64 body, juce::uint32 size, int maxChannels)
    {
        if (size < 18)
            return "the COMM chunk is only " + juce::String (size) + " bytes long";

        Byte comm[2] = {};
        if (!readAt (input, body, comm, sizeof (comm)))
            return "the COMM chunk cannot be read";

        const ByteOrder order{ true };
        // Read as signed 16-bit, so 0xFFFF becomes -1 and fails the at-least-1 rule instead of
        // claiming 65535 channels.
        return checkChannels ("COMM", static_cast<std::int16_t> (order.u16 (comm)), maxChannels);
    }
} // namespace

juce::String findProblemInAudioFile (juce::InputStream& input, int maxChannels)
{
    const auto fileSize = input.getTotalLength();
    Byte head[12] = {};
    // At most 12 bytes, fewer when the file is shorter, so reading the head never asks for bytes
    // that are not there.
    const auto headBytes = static_cast<int> (juce::jlimit<juce::int64> (0, sizeof (head), fileSize));

    if (!readAt (input, 0, head, headBytes))
        return "the file cannot be read";

    const auto isRiff = is (head, "RIFF"), isRf64 = is (head, "RF64"), isAiff = is (head, "FORM");

    // Under four bytes the kind cannot be judged, so a 3-byte file falls through to the length
    // message, "it has only 3 bytes".
    if (headBytes >= 4 && !isRiff && !isRf64 && !isAiff)
        return "not a WAV or AIFF file (no RIFF or FORM header)";
    if (headBytes < 12)
        return "not a WAV or AIFF file (it has only " + juce::String (headBytes) + " bytes)";
    if (!isAiff && !is (head + 8, "WAVE"))
        return "not a WAV file (a RIFF file, but not of WAVE audio)";
    if (isAiff && !is (head + 8, "AIFF") && !is (head + 8, "AIFC"))
        return "not an AIFF file (a FORM file, but not of AIFF audio)";

    const ByteOrder order{ isAiff };
    // The WAV IDs keep their trailing space to be four bytes long; the messages trim it.
    const auto* const formatId = isAiff ? "COMM" : "fmt ";
    const auto* const dataId = isAiff ? "SSND" : "data";

    // The reader goes as far as the header says the file reaches (an RF64 file says it in
    // its ds64 chunk, which must come first) and stops at the file's end.
    auto end = static_cast<juce::int64> (order.u32 (head + 4)) + 8;
    // Chunks start after the 12-byte head: ID, size and form type.
    juce::int64 position = 12;

    if (isRf64)
    {
        Byte ds64[16] = {};
        // ds64 must follow the head directly and be at least 28 bytes long; its 64-bit RIFF size
        // is at offset 8.
        if (!readAt (input, position, ds64, sizeof (ds64)) || !is (ds64, "ds64") || order.u32 (ds64 + 4) < 28)
            return "the RF64 file does not begin with its ds64 chunk";

        // Held at 2^62 so that adding 8 cannot overflow a signed 64-bit position.
        end = static_cast<juce::int64> (juce::jmin<juce::uint64> (order.u64 (ds64 + 8), 1ull << 62)) + 8;
    }

    end = juce::jmin (end, fileSize);
    bool sawFormat = false, sawData = false;

    // The reader takes a chunk that starts before the stated end even when its header runs
    // past it, and stops only where the file cannot hold a header.
    while (position < end && position + 8 <= fileSize)
    {
        Byte header[8] = {};
        if (!readAt (input, position, header, sizeof (header)))
            return "the file cannot be read";

        // A 32-bit size added to a 64-bit position cannot overflow, so fits is exact even for a
        // size of 4294967295.
        const auto size = order.u32 (header + 4);
        const auto body = position + 8;
        const auto fits = body + static_cast<juce::int64> (size) <= fileSize;

        if (is (header, dataId))
        {
            // Order matters: a format chunk must have passed its checks before the audio data.
            if (!sawFormat)
                return "the " + juce::String (dataId).trim() + " chunk comes before the "
                    + juce::String (formatId).trim() + " chunk";

            sawData = true;

            if (!fits)
                break; // cut short, or an RF64 size stated elsewhere: what is there is read
        }
        else if (!fits)
        {
            return chunkName (header) + " claims " + juce::String (size) + " bytes but the file has "
                + juce::String (fileSize);
        }
        else if (is (header, formatId))
        {
            auto problem = isAiff ? checkAiffFormat (input, body, size, maxChannels)
                                  : checkWavFormat (input, body, size, maxChannels);
            if (problem.isNotEmpty())
                return problem;

            sawFormat = true;
        }

        // Chunks are padded to even lengths: a 7-byte chunk at position 12 puts the next header at
        // 12 + 8 + 7 + 1 = 28.
        position = body + size + (size & 1);
    }

    // Reached when the loop ends or breaks at a truncated data chunk; both chunks are still
    // required.
    if (!sawFormat)
        return "the file has no " + juce::String (formatId).trim() + " chunk";
    if (!sawData)
        return "the file has no " + juce::String (dataId).trim() + " chunk";

    return {};
}
CheckedInput openCheckedInput (std::unique_ptr<juce::InputStream> input, int maxChannels)
{
    CheckedInput result;

    // A null stream is reported like an unreadable file, with no reader.
    if (input == nullptr)
    {
        result.error = "the file cannot be read";
        return result;
    }

    const auto fileSize = input->getTotalLength();
    result.error = findProblemInAudioFile (*input, maxChannels);

    if (result.error.isNotEmpty() || !input->setPosition (0))
        return result;

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    Byte head[4] = {};
    // The check has already proved the head is RIFF, RF64 or FORM, so FORM alone selects AIFF.
    input->read (head, sizeof (head));
    input->setPosition (0);
    juce::AudioFormat& reading = is (head, "FORM") ? static_cast<juce::AudioFormat&> (aiff) : wav;

    // Ownership of the stream passes to the format here: the reader keeps it, or it is deleted if
    // opening fails; result holds only the reader.
    result.reader.reset (reading.createReaderFor (input.release(), true));

    if (result.reader == nullptr)
    {
        result.error = "not a readable WAV or AIFF file";
        return result;
    }

    // A header may claim more audio than its file holds (a recording cut short, or a damaged
    // file): only what is there is read.
    const auto bitsPerFrame = static_cast<juce::int64> (result.reader->numChannels) * result.reader->bitsPerSample;
    result.claimedLength = result.reader->lengthInSamples;
    // Bytes per frame bound the length. Two channels of 24 bits make 6 bytes, so a 600000-byte
    // file caps length at 100000 frames even if the header claims more. The floor of 1 avoids a
    // division by zero.
    result.length = juce::jmin (result.claimedLength, fileSize / juce::jmax<juce::int64> (1, bitsPerFrame / 8));
    return result;
}
} // namespace tap::render
