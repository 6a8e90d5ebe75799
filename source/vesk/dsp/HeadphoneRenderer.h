#pragma once

#include "vesk/dsp/PartitionedConvolver.h"
#include "vesk/dsp/SofaHrtf.h"
#include "vesk/dsp/SpeakerLayout.h"

#include <array>
#include <vector>

namespace vesk::dsp
{
/** Folds the channels of a loudspeaker layout into two ears, for listening on headphones.

    Every speaker channel is convolved with the head-related impulse responses of its
    direction and the results are summed into the left and right ear. A speaker's direction
    is the line from the listener to its place in the room geometry the panners use
    (Speaker: x, y, z); the top layer (z = 1) therefore sits 35 degrees up at the corners and
    45 degrees up at the sides, and a channel without a place (discrete, unknown) is heard
    straight ahead.

    The LFE channels are not placed: their sum goes to both ears through a 120 Hz low-pass
    (fourth-order Butterworth), at lfeGain (-3 dB) in each ear.

    prepare allocates; reset and process allocate nothing, take no lock and are noexcept.
*/
class HeadphoneRenderer
{
public:
    static constexpr float lfeCutoffHz = 120.0f;
    static constexpr float lfeGain = 0.70710678f;

    /** Builds the filters of every channel of the layout from the set, at the set's sample
        rate. Nothing is prepared (every output silent) when the set is not loaded.
    */
    void prepare (const SofaHrtf& hrtf, const SpeakerLayout& layout, int maximumBlockSize);

    /** Forgets all past input. */
    void reset() noexcept;

    /** Reads numSamples of each of the layout's channels (in the layout's order) and writes
        (replaces) numSamples of left and right, which must not share memory with the input.
    */
    void process (const float* const* speakers, float* left, float* right, int numSamples) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The unit vector from the listener towards a speaker, in room coordinates. */
    static std::array<float, 3> directionOf (const Speaker& speaker) noexcept;

private:
    /** One section of a Butterworth low-pass, transposed direct form II. */
    struct Biquad
    {
        float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float s1 = 0, s2 = 0;

        void setLowPass (double cutoff, double q, double rate) noexcept;
        float process (float x) noexcept;
    };

    PartitionedConvolver convolver;
    std::vector<const float*> placedInputs; // per block: the convolver's inputs
    std::vector<int> placedChannels;        // layout channels that are convolved
    std::vector<int> lfeChannels;
    std::vector<float> silence; // stands in for nothing when a layout has no placed channel
    std::vector<float> lfe;     // the LFE sum of one block
    std::array<Biquad, 2> lfeFilter;
    int numChannels = 0;
    int blockSize = 0;
    double sampleRate = 0.0;
    bool prepared = false;
};
} // namespace vesk::dsp
