#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace vesk::dsp
{
/** A channel set written by one thread (the one that prepares the processor) and read by
    any other (the editor) without locks or allocation on the writing side.

    The writer makes the sequence number odd while it writes the channel types and even again
    once done; a reader keeps a copy only when it saw the same even number before and after
    reading, so it never sees half of one set and half of another. Sets of more than
    `capacity` channels keep their first `capacity` channels.
*/
template <int capacity>
class PublishedChannelSet
{
public:
    /** Writing thread only; one writer at a time. */
    void publish (const juce::AudioChannelSet& set) noexcept
    {
        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        const auto n = juce::jmin (set.size(), capacity);
        count.store (n, std::memory_order_relaxed);
        for (int i = 0; i < n; ++i)
            types[(size_t) i].store (static_cast<int> (set.getTypeOfChannel (i)), std::memory_order_relaxed);

        sequence.store (s + 2, std::memory_order_release);
    }

    /** The number of channels last published (0 before the first); any thread. */
    int size() const noexcept { return count.load (std::memory_order_acquire); }

    /** The set last published, or `fallback` when a writer kept writing through every attempt
        to read (the caller tries again later); any thread.
    */
    juce::AudioChannelSet read (const juce::AudioChannelSet& fallback = {}) const
    {
        for (int attempt = 0; attempt < 64; ++attempt)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;

            std::array<int, (size_t) capacity> copy{};
            const auto n = juce::jlimit (0, capacity, count.load (std::memory_order_relaxed));
            for (int i = 0; i < n; ++i)
                copy[(size_t) i] = types[(size_t) i].load (std::memory_order_relaxed);

            std::atomic_thread_fence (std::memory_order_acquire);
            if (sequence.load (std::memory_order_relaxed) != before)
                continue;

            juce::AudioChannelSet set;
            for (int i = 0; i < n; ++i)
                set.addChannel (static_cast<juce::AudioChannelSet::ChannelType> (copy[(size_t) i]));
            return set;
        }

        return fallback;
    }

private:
    std::atomic<std::uint32_t> sequence{ 0 };
    std::atomic<int> count{ 0 };
    std::array<std::atomic<int>, (size_t) capacity> types{};
};
} // namespace vesk::dsp
