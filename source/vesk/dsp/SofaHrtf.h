#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

struct MYSOFA_EASY;

namespace vesk::dsp
{
/** A set of head-related impulse responses read from a SOFA file (AES69) with libmysofa,
    resampled to one processing rate and normalised by libmysofa's loudness rule.

    Loading reads and allocates: it belongs off the audio thread. getPair uses libmysofa's
    scratch space inside the set: one thread at a time.
*/
class SofaHrtf
{
public:
    /** The impulse responses of one direction, one per ear, of equal length. */
    struct Pair
    {
        std::vector<float> left, right;
    };

    /** The largest SOFA file read: far above any measured set (the MIT KEMAR set is about
        1 MB, large high-resolution sets about 100 MB).
    */
    static constexpr juce::int64 maxFileBytes = juce::int64{ 256 } * 1024 * 1024;

    SofaHrtf();
    ~SofaHrtf();
    SofaHrtf (SofaHrtf&&) noexcept;
    SofaHrtf& operator= (SofaHrtf&&) noexcept;

    /** Reads a set resampled to sampleRate. A file that is missing, not a regular file,
        too large, not a SOFA file, not two-eared or holding samples that are not finite gives
        false with a short reason ("it is not a SOFA file"), and leaves this object as it was.
    */
    bool load (const juce::File& file, double sampleRate, juce::String& error);

    bool isLoaded() const noexcept { return easy != nullptr; }
    double getSampleRate() const noexcept { return sampleRate; }
    const juce::File& getFile() const noexcept { return file; }

    /** The responses towards a direction in room coordinates (x to the right, y to the
        front, z up; any length above 0), interpolated between the measured directions. A
        set's own delays are applied as leading zeros. Allocates. Empty when nothing is loaded.
    */
    Pair getPair (float x, float y, float z) const;

    /** Where the system's libmysofa package keeps its default set (the MIT KEMAR
        measurements).
    */
    static juce::File getDefaultFile();

private:
    struct Closer
    {
        void operator() (MYSOFA_EASY* e) const noexcept;
    };

    std::unique_ptr<MYSOFA_EASY, Closer> easy;
    int filterLength = 0;
    double sampleRate = 0.0;
    juce::File file;
};
} // namespace vesk::dsp
