/*
 * Tests CircularBuffer. prepare sets the channel count and length and zeroes both samples and
 * write position. push copies n samples per channel starting at the write position, wraps past the
 * end and advances the position modulo the length. getReadPointer exposes a channel's whole
 * storage, so tests compare every slot. The second group runs random sound and silence blocks
 * against a plain model ring to check that skipped writes leave identical bits.
 */
#include "vesk/dsp/CircularBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using vesk::dsp::CircularBuffer;

// Sample k of channel c holds start + k + 100c, so any value tells which channel and index it came
// from.
juce::AudioBuffer<float> rampBlock (int channels, int samples, float start)
{
    juce::AudioBuffer<float> block (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < samples; ++k)
            block.setSample (c, k, start + static_cast<float> (k) + 100.0f * static_cast<float> (c));
    return block;
}

TEST (CircularBuffer, PrepareClearsAndRestarts)
{
    CircularBuffer ring;
    ring.prepare (2, 10);
    ring.push (rampBlock (2, 7, 1.0f), 7);
    // A second prepare after a push must again zero the samples and the position.
    ring.prepare (2, 10);

    EXPECT_EQ (ring.getWritePosition(), 0);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ (ring.getReadPointer (c)[k], 0.0f);
}

TEST (CircularBuffer, PushWrapsAcrossTheEnd)
{
    CircularBuffer ring;
    ring.prepare (2, 10);
    ring.push (rampBlock (2, 7, 1.0f), 7);  // 1 … 7 at [0, 7)
    ring.push (rampBlock (2, 6, 11.0f), 6); // 11 … 13 at [7, 10), 14 … 16 at [0, 3)

    // 7 + 6 = 13 samples wrap a 10-sample ring to position 3.
    EXPECT_EQ (ring.getWritePosition(), 3);
    // Slots 3 to 6 still hold the first block's 4 to 7, because the second block wrote only [7,
    // 10) and [0, 3).
    const float expected[] = { 14, 15, 16, 4, 5, 6, 7, 11, 12, 13 };
    for (int k = 0; k < 10; ++k)
    {
        EXPECT_EQ (ring.getReadPointer (0)[k], expected[k]) << k;
        EXPECT_EQ (ring.getReadPointer (1)[k], expected[k] + 100.0f) << k;
    }
}

TEST (CircularBuffer, BlockEndingAtTheRingEndLeavesPositionZero)
{
    CircularBuffer ring;
    ring.prepare (1, 12);
    ring.push (rampBlock (1, 8, 0.0f), 8);
    ring.push (rampBlock (1, 4, 0.0f), 4);
    // 8 + 4 = 12 samples equal the ring length, so the position wraps to exactly 0.
    EXPECT_EQ (ring.getWritePosition(), 0);
}

TEST (CircularBuffer, RingWithoutChannelsStillAdvances)
{
    CircularBuffer ring;
    ring.prepare (0, 10);
    juce::AudioBuffer<float> empty (0, 6);
    ring.push (empty, 6);
    ring.push (empty, 6);
    // With no channels the position still advances: 6 + 6 = 12, which is 2 modulo 10.
    EXPECT_EQ (ring.getWritePosition(), 2);
}
} // namespace

namespace
{
// The ring skips writing silence over silence; whatever it skips, its samples must equal a
// ring that writes everything: silence after sound, sound after silence, -0.0 (which is not
// the silence the ring holds), and blocks that wrap.
TEST (CircularBufferSilence, HoldsWhatAPlainRingHolds)
{
    constexpr int length = 16;
    vesk::dsp::CircularBuffer ring;
    ring.prepare (2, length);
    std::vector<float> model[2] = { std::vector<float> (length, 0.0f), std::vector<float> (length, 0.0f) };
    int position = 0;
    // A fixed seed makes every run push the same blocks.
    juce::Random random (9);

    for (int block = 0; block < 200; ++block)
    {
        const auto n = 1 + random.nextInt (length);
        // Kind 0 is random sound, 1 is negative zero and 2 or 3 are positive zero, so about half
        // the blocks are true silence.
        const auto kind = random.nextInt (4);
        std::vector<float> samples[2];
        for (auto& channel : samples)
            for (int i = 0; i < n; ++i)
                channel.push_back (kind == 0 ? random.nextFloat() : kind == 1 ? -0.0f : 0.0f);

        const float* channels[] = { samples[0].data(), samples[1].data() };
        ring.push (channels, 2, n);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                model[c][(size_t) ((position + i) % length)] = samples[c][(size_t) i];
        position = (position + n) % length;

        ASSERT_EQ (ring.getWritePosition(), position);
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (ring.getReadPointer (c), model[c].data(), sizeof (float) * length), 0)
                << "block " << block << ", channel " << c;
    }
}
} // namespace
