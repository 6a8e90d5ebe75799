/*
 * Loads a SOFA set of head-related impulse responses through libmysofa and turns a direction into
 * a per-ear pair of impulse responses. load first checks the rate and reads the file into memory
 * under a size cap. It then refuses truncated HDF5 data before libmysofa sees it, opens the set
 * from memory and checks the ear count and finiteness. Only after every check does it replace the
 * held handle, filter length, rate and file. getPair maps room coordinates onto SOFA's axes, asks
 * libmysofa for interpolated filters and delays, and prepends each ear's delay as zeros.
 */
#include "vesk/dsp/SofaHrtf.h"

#include "vesk/files/RegularFile.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace vesk::dsp
{
namespace
{
    juce::String describe (int error)
    {
        switch (error)
        {
            case MYSOFA_INVALID_FORMAT: return "it is not a SOFA file";
            case MYSOFA_UNSUPPORTED_FORMAT: return "it is a kind of SOFA file that libmysofa does not read";
            case MYSOFA_NO_MEMORY: return "there is not enough memory for it";
            case MYSOFA_READ_ERROR: return "it could not be read";
            case MYSOFA_ONLY_THE_SAME_SAMPLING_RATE_SUPPORTED: return "its responses have different sample rates";
            default: break;
        }

        // Unlisted codes from MYSOFA_INVALID_ATTRIBUTES upward are reported as inconsistent data,
        // lower ones get the generic wording; both carry the number.
        if (error >= MYSOFA_INVALID_ATTRIBUTES)
            return "its SOFA data are inconsistent (libmysofa error " + juce::String (error) + ")";
        return "libmysofa could not read it (error " + juce::String (error) + ")";
    }

    /** Why the bytes cannot be a whole HDF5 file (what a SOFA file is), or nothing.

        libmysofa reads past what it was given when a file ends early (its reader then copies
        a negative length), so a truncated file is refused here, before it is handed over: an
        HDF5 superblock names the address where the file ends.
    */
    juce::String findTruncation (const juce::MemoryBlock& data)
    {
        static const char signature[] = "\x89HDF\r\n\x1a\n";
        const auto* bytes = static_cast<const std::uint8_t*> (data.getData());
        const auto size = static_cast<std::uint64_t> (data.getSize());

        // Reads an unsigned little-endian number of 1 to 8 bytes. Any other width, or a read past
        // the buffer, gives nullopt, which the callers turn into a refusal. For example, bytes 00
        // 10 at width 2 give 0x1000.
        auto readNumber = [&] (std::uint64_t at, int width) -> std::optional<std::uint64_t>
        {
            if (width < 1 || width > 8 || at + static_cast<std::uint64_t> (width) > size)
                return std::nullopt;
            std::uint64_t value = 0;
            for (int i = width - 1; i >= 0; --i)
                value = (value << 8) | bytes[at + static_cast<std::uint64_t> (i)];
            return value;
        };

        // The superblock sits at 0, 512, 1024, 2048 … bytes.
        for (std::uint64_t at = 0; at + 8 <= size; at = at == 0 ? 512 : at * 2)
        {
            // A mismatch only moves on to the next candidate offset; the data is called not SOFA
            // only when no candidate matches.
            if (std::memcmp (bytes + at, signature, 8) != 0)
                continue;

            const auto version = readNumber (at + 8, 1);
            if (!version.has_value() || *version > 3)
                return "it is an HDF5 file of a kind libmysofa does not read";

            // Versions 0 and 1 list four addresses after their fixed fields (base, free
            // space, end of file, driver); versions 2 and 3 after four one-byte fields (base,
            // extension, end of file, root).
            const auto offsetWidth = readNumber (at + (*version < 2 ? 13 : 9), 1);
            // Where the four addresses begin: 24 bytes in for version 0, 28 for version 1, 12 for
            // versions 2 and 3. The end-of-file address is the third one, two widths past the
            // base.
            const auto fixed = *version == 0 ? 24u : (*version == 1 ? 28u : 12u);
            // An offset width of 0 or above 8 also makes readNumber fail below, so it too is
            // reported as ending inside the superblock.
            if (!offsetWidth.has_value())
                return "it ends inside its HDF5 superblock";

            const auto width = static_cast<int> (*offsetWidth);
            const auto base = readNumber (at + fixed, width);
            const auto end = readNumber (at + fixed + 2u * static_cast<std::uint64_t> (width), width);
            if (!base.has_value() || !end.has_value())
                return "it ends inside its HDF5 superblock";

            // The file must reach base plus end address. With base 0 and end 4096, a 3000-byte
            // buffer is refused with "it holds 3000 bytes of 4096".
            if (*base + *end > size)
                return "it is cut short: it holds " + juce::String (static_cast<juce::int64> (size)) + " bytes of "
                    + juce::String (static_cast<juce::int64> (*base + *end));
            // Only the first superblock found decides.
            return {};
        }

        return "it is not a SOFA file";
    }

    bool allFinite (const MYSOFA_ARRAY& array)
    {
        // An array with zero elements counts as all finite.
        return std::all_of (array.values, array.values + array.elements, [] (float v) { return std::isfinite (v); });
    }

    int delayInSamples (float seconds, double rate)
    {
        // A set's delays are a few milliseconds at most; anything else is not a delay.
        return std::isfinite (seconds) && seconds > 0.0f && seconds < 0.1f
            ? static_cast<int> (std::lround (seconds * rate))
            : 0;
    }
} // namespace

// Deleter of the handle, so mysofa_close runs whenever a set is replaced by a later load or
// assignment, or destroyed.
void SofaHrtf::Closer::operator() (MYSOFA_EASY* e) const noexcept
{
    mysofa_close (e);
}

SofaHrtf::SofaHrtf() = default;
SofaHrtf::~SofaHrtf() = default;
// A move transfers the handle and leaves the source with a null one, so its isLoaded is false.
SofaHrtf::SofaHrtf (SofaHrtf&&) noexcept = default;
SofaHrtf& SofaHrtf::operator= (SofaHrtf&&) noexcept = default;

bool SofaHrtf::load (const juce::File& newFile, double newSampleRate, juce::String& error)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(newSampleRate >= 1000.0 && newSampleRate <= 1.0e6))
    {
        error = "the sample rate " + juce::String (newSampleRate) + " Hz is out of range";
        return false;
    }

    if (!newFile.exists())
    {
        error = "there is no such file";
        return false;
    }

    juce::MemoryBlock data;
    if (!readRegularFile (newFile, maxFileBytes, data, error))
    {
        // readRegularFile's reason is prefixed with "it " so it reads like the other reasons.
        error = "it " + error;
        return false;
    }

    // Must run before mysofa_open_data, which is otherwise handed a file that ends early.
    if (const auto problem = findTruncation (data); problem.isNotEmpty())
    {
        error = problem;
        return false;
    }

    int length = 0, code = MYSOFA_OK;
    // Opened from the memory block at the target rate; libmysofa reports the per-ear filter length
    // through length and any failure through code.
    std::unique_ptr<MYSOFA_EASY, Closer> opened (mysofa_open_data (static_cast<const char*> (data.getData()),
                                                                   static_cast<long> (data.getSize()),
                                                                   static_cast<float> (newSampleRate),
                                                                   &length,
                                                                   &code));
    if (opened == nullptr || code != MYSOFA_OK)
    {
        // A null handle with an OK code is still a failure, reported under the internal-error
        // code.
        error = describe (code == MYSOFA_OK ? MYSOFA_INTERNAL_ERROR : code);
        return false;
    }

    const auto& set = *opened->hrtf;
    // Requires exactly two receivers (R), a positive filter length and at least one measurement
    // (M).
    if (set.R != 2 || length <= 0 || set.M == 0)
    {
        error = "it does not hold impulse responses for two ears";
        return false;
    }

    if (!allFinite (set.DataIR) || !allFinite (set.DataDelay))
    {
        error = "it holds samples that are not finite numbers";
        return false;
    }

    // Members change only here, after every check has passed, so a failed load leaves the previous
    // set in use.
    easy = std::move (opened);
    filterLength = length;
    sampleRate = newSampleRate;
    file = newFile;
    return true;
}

SofaHrtf::Pair SofaHrtf::getPair (float x, float y, float z) const
{
    Pair pair;
    if (easy == nullptr)
        return pair;

    // SOFA's axes: x to the front, y to the left, z up. The look-up finds the nearest
    // measurement by position, so the direction is put at the measurements' distance.
    const auto length = std::sqrt (x * x + y * y + z * z);
    // Without a look-up structure, the radius falls back to 1.
    const auto radius = easy->lookup != nullptr ? easy->lookup->radius_max : 1.0f;
    // A zero vector has no direction: scale becomes 0 and front becomes the radius, so it looks
    // straight ahead. Otherwise, room (1, 0, 0) with a radius of 1.5 becomes SOFA (0, −1.5, 0), to
    // the right at the measured distance.
    const auto scale = length > 0.0f ? radius / length : 0.0f;
    const auto front = length > 0.0f ? y * scale : radius;

    std::vector<float> left ((size_t) filterLength), right ((size_t) filterLength);
    float delayLeft = 0.0f, delayRight = 0.0f;
    mysofa_getfilter_float (easy.get(),
                            front,
                            -x * scale,
                            z * scale,
                            left.data(),
                            right.data(),
                            &delayLeft,
                            &delayRight);

    const auto shiftLeft = delayInSamples (delayLeft, sampleRate);
    const auto shiftRight = delayInSamples (delayRight, sampleRate);
    // Both ears get the same length, the filter plus the larger shift. A 256-tap filter with
    // shifts 10 and 3 gives 266 samples: left starts at index 10, right at index 3, with zeros
    // elsewhere.
    const auto total = (size_t) (filterLength + std::max (shiftLeft, shiftRight));

    pair.left.assign (total, 0.0f);
    pair.right.assign (total, 0.0f);
    std::copy (left.begin(), left.end(), pair.left.begin() + shiftLeft);
    std::copy (right.begin(), right.end(), pair.right.begin() + shiftRight);
    return pair;
}

juce::File SofaHrtf::getDefaultFile()
{
    return juce::File ("/usr/share/libmysofa/default.sofa");
}
} // namespace vesk::dsp
