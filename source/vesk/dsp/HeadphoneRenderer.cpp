/*
 * Renders a speaker layout binaurally: prepare sorts the layout's channels into panned ones, each
 * given the left and right impulse responses of its direction and fed to one PartitionedConvolver
 * with two outputs, and LFE ones, which bypass it. process runs in chunks of at most the prepared
 * block size. In each chunk the convolver writes both ears first, then the filtered LFE sum is
 * added on top. The LFE path is two cascaded biquad sections whose state persists across calls
 * until reset.
 */
#include "vesk/dsp/HeadphoneRenderer.h"

#include <algorithm>
#include <cmath>

namespace vesk::dsp
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int maxPartition = 1024;

    // The two sections of a fourth-order Butterworth low-pass.
    constexpr double butterworthQ[] = { 0.54119610014619698, 1.3065629648763766 };
} // namespace

void HeadphoneRenderer::prepare (const SofaHrtf& hrtf, const SpeakerLayout& layout, int maximumBlockSize)
{
    // Cleared first, so a set that fails to load leaves process writing silence rather than
    // running on an earlier build.
    prepared = false;
    numChannels = layout.size();
    blockSize = std::max (1, maximumBlockSize);
    sampleRate = hrtf.getSampleRate();
    placedChannels.clear();
    lfeChannels.clear();

    if (!hrtf.isLoaded())
        return;

    std::vector<std::vector<std::vector<float>>> responses;
    // placedChannels[p] records which layout channel feeds convolver input p, in the same order as
    // responses, so process can map the layout's pointers onto the convolver's inputs.
    for (const auto& speaker : layout.speakers)
    {
        if (!speaker.pans)
        {
            lfeChannels.push_back (speaker.index);
            continue;
        }

        const auto d = directionOf (speaker);
        auto pair = hrtf.getPair (d[0], d[1], d[2]);
        responses.push_back ({ std::move (pair.left), std::move (pair.right) });
        placedChannels.push_back (speaker.index);
    }

    // A partition of the block's size, up to 1024: longer ones would make every short call
    // of a host with large maximum blocks transform far more than it plays.
    convolver.prepare (responses, std::min (blockSize, maxPartition));
    placedInputs.assign (placedChannels.size(), nullptr);
    silence.assign ((size_t) blockSize, 0.0f);
    lfe.assign ((size_t) blockSize, 0.0f);

    // The two sections share the cutoff and differ only in Q; together they form the fourth-order
    // response.
    for (size_t s = 0; s < lfeFilter.size(); ++s)
        lfeFilter[s].setLowPass (lfeCutoffHz, butterworthQ[s], sampleRate);

    reset();
    prepared = true;
}

void HeadphoneRenderer::reset() noexcept
{
    convolver.reset();
    for (auto& section : lfeFilter)
        section.s1 = section.s2 = 0.0f;
}

void HeadphoneRenderer::process (const float* const* speakers, float* left, float* right, int numSamples) noexcept
{
    if (!prepared)
    {
        std::fill_n (left, numSamples, 0.0f);
        std::fill_n (right, numSamples, 0.0f);
        return;
    }

    for (int done = 0; done < numSamples;)
    {
        // Chunks never exceed blockSize, because the lfe buffer was sized to it.
        const auto n = std::min (numSamples - done, blockSize);

        for (size_t p = 0; p < placedChannels.size(); ++p)
            placedInputs[p] = speakers[placedChannels[p]] + done;

        float* ears[] = { left + done, right + done };
        // The convolver replaces the ears' samples, so the LFE share can only be added after it.
        convolver.process (placedInputs.data(), ears, n);

        if (!lfeChannels.empty())
        {
            std::fill_n (lfe.begin(), n, 0.0f);
            for (const auto channel : lfeChannels)
                for (int t = 0; t < n; ++t)
                    lfe[(size_t) t] += speakers[channel][done + t];

            for (int t = 0; t < n; ++t)
            {
                // Each sample goes through section 0 then section 1; the same low-passed value is
                // added to both ears.
                const auto low = lfeGain * lfeFilter[1].process (lfeFilter[0].process (lfe[(size_t) t]));
                ears[0][t] += low;
                ears[1][t] += low;
            }
        }

        done += n;
    }
}

std::array<float, 3> HeadphoneRenderer::directionOf (const Speaker& speaker) noexcept
{
    const auto length = std::sqrt (speaker.x * speaker.x + speaker.y * speaker.y + speaker.z * speaker.z);
    // The negated comparison also catches a NaN length; such a speaker gets the fixed forward
    // vector.
    if (!(length > 0.0f))
        return { 0.0f, 1.0f, 0.0f };

    return { speaker.x / length, speaker.y / length, speaker.z / length };
}

//==============================================================================================
void HeadphoneRenderer::Biquad::setLowPass (double cutoff, double q, double rate) noexcept
{
    // The bilinear transform of the analogue section (the audio EQ cookbook's low-pass).
    const auto w = 2.0 * pi * std::min (cutoff, 0.45 * rate) / rate;
    // The cutoff is capped at 0.45 of the rate to keep w below π; at 48 kHz, 120 Hz gives w ≈
    // 0.0157 rad.
    const auto alpha = std::sin (w) / (2.0 * q);
    const auto cosW = std::cos (w);
    const auto a0 = 1.0 + alpha;

    b0 = static_cast<float> ((1.0 - cosW) / 2.0 / a0);
    b1 = static_cast<float> ((1.0 - cosW) / a0);
    b2 = b0;
    a1 = static_cast<float> (-2.0 * cosW / a0);
    a2 = static_cast<float> ((1.0 - alpha) / a0);
}

float HeadphoneRenderer::Biquad::process (float x) noexcept
{
    // Transposed direct form II: s1 and s2 carry the partial sums to the next sample, so only two
    // state values are needed.
    const auto y = b0 * x + s1;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
}
} // namespace vesk::dsp
