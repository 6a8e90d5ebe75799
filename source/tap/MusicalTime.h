#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tap
{
/** A tempo in quarter notes per minute and a time signature, as a host's play head reports
    them: what note values and bars mean in milliseconds.
*/
struct MusicalTime
{
    static constexpr double defaultBpm = 120.0;

    double bpm = defaultBpm;
    int numerator = 4;
    int denominator = 4;

    /** The tempo and signature, or 120 BPM in 4/4 where a part is not a usable number
        (a tempo outside 1 to 999 BPM, a signature part outside 1 to 64).
    */
    static MusicalTime sanitised (double bpm, int numerator, int denominator) noexcept;

    bool operator== (const MusicalTime& other) const noexcept;
    bool operator!= (const MusicalTime& other) const noexcept { return !(*this == other); }
};

/** The kinds of note value: plain, dotted (× 1.5) and triplet (× 2/3). */
enum class NoteKind
{
    plain,
    dotted,
    triplet
};

/** The length of `count` notes of 1/`division` of a whole note, in milliseconds at the tempo. */
double noteMilliseconds (int count, int division, NoteKind kind, const MusicalTime& time) noexcept;

/** A note value or a number of bars in milliseconds, or nothing when the text is neither.

    The grammar (surrounding spaces and letter case ignored): "N/D" with whole numbers N and D
    of 1 or more ("1/4", "3/16"), optionally followed by "." or "d" (dotted) or "t" (triplet):
    "1/8.", "1/8d", "1/8t"; or "N bar" / "N bars" with a whole N of 1 or more, one bar being
    the signature's numerator times a 1/denominator note. Anything else ("1/0", "1/", "/4",
    "1/4x", "250ms") is not a note value. The result is not rounded or clamped: that is the
    parameter's business.
*/
std::optional<double> noteToMilliseconds (const juce::String& text, const MusicalTime& time);

/** A tempo as people write it: "120", "137.5", "133.33" (at most two decimals). */
juce::String bpmText (double bpm);

/** The short name of a note value: "1/8", "1/8." or "1/8t". */
juce::String noteName (int division, NoteKind kind);
} // namespace tap
