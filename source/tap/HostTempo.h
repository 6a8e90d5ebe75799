#pragma once

#include "tap/MusicalTime.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace tap
{
/** The host's tempo and time signature, handed from the audio thread to whichever thread
    turns note values into milliseconds.

    The audio thread reads the play head once per block and publishes what it finds (120 BPM
    in 4/4 when the host gives nothing usable); any thread reads the last one published. Both
    sides are one lock-free atomic load or store: no lock, no allocation.
*/
class HostTempo
{
public:
    HostTempo() noexcept;

    /** Audio thread: reads the play head's tempo and time signature (none: the defaults). */
    void update (juce::AudioPlayHead* playHead) noexcept;

    /** Any thread: publishes a tempo and signature, made usable by MusicalTime::sanitised. */
    void publish (double bpm, int numerator, int denominator) noexcept;

    /** Any thread: the last tempo and signature published. */
    MusicalTime read() const noexcept;

private:
    // Tempo and signature in one word, so a reader never sees one block's tempo with another's
    // signature.
    struct alignas (8) Packed
    {
        float bpm;
        std::int16_t numerator;
        std::int16_t denominator;
    };

    static_assert (std::atomic<Packed>::is_always_lock_free);

    std::atomic<Packed> packed;
};
} // namespace tap
