/*
 * Carries the host's tempo and time signature from the audio thread to readers through one atomic
 * word. update reads the play head, keeping the defaults for any part the host does not report.
 * publish sanitises and packs the values, and read unpacks the latest word.
 */
#include "tap/HostTempo.h"

namespace tap
{
namespace
{
    constexpr MusicalTime defaults{};
}

HostTempo::HostTempo() noexcept
    : packed (Packed{ static_cast<float> (defaults.bpm),
                      static_cast<std::int16_t> (defaults.numerator),
                      static_cast<std::int16_t> (defaults.denominator) })
{
}

void HostTempo::update (juce::AudioPlayHead* playHead) noexcept
{
    // Each part starts at its default, so a host giving 90 BPM but no signature publishes 90 in
    // 4/4.
    double bpm = defaults.bpm;
    int numerator = defaults.numerator;
    int denominator = defaults.denominator;

    if (playHead != nullptr)
    {
        if (const auto position = playHead->getPosition())
        {
            if (const auto hostBpm = position->getBpm())
                bpm = *hostBpm;

            if (const auto signature = position->getTimeSignature())
            {
                numerator = signature->numerator;
                denominator = signature->denominator;
            }
        }
    }

    publish (bpm, numerator, denominator);
}

void HostTempo::publish (double bpm, int numerator, int denominator) noexcept
{
    const auto time = MusicalTime::sanitised (bpm, numerator, denominator);
    // Relaxed ordering is enough because the whole value is one atomic object and nothing else is
    // published with it.
    packed.store (Packed{ static_cast<float> (time.bpm),
                          static_cast<std::int16_t> (time.numerator),
                          static_cast<std::int16_t> (time.denominator) },
                  std::memory_order_relaxed);
}

MusicalTime HostTempo::read() const noexcept
{
    const auto p = packed.load (std::memory_order_relaxed);
    return MusicalTime{ static_cast<double> (p.bpm), p.numerator, p.denominator };
}
} // namespace tap
