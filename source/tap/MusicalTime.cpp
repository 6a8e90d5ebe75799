#include "tap/MusicalTime.h"

#include <cmath>

namespace tap
{
namespace
{
    // Long enough for any sensible count, short enough that no product overflows an int.
    constexpr int maxDigits = 4;

    /** Reads a run of 1 to maxDigits decimal digits from position `pos`, moving past it;
        nothing when there is none or the run is longer.
    */
    std::optional<int> readWholeNumber (const juce::String& text, int& pos)
    {
        const auto start = pos;
        int value = 0;

        // Digits past the limit are counted, not added: the run is refused anyway, and adding
        // them would overflow.
        while (pos < text.length() && juce::CharacterFunctions::isDigit (text[pos]))
        {
            if (pos - start < maxDigits)
                value = value * 10 + static_cast<int> (text[pos] - '0');
            ++pos;
        }

        if (pos == start || pos - start > maxDigits)
            return std::nullopt;

        return value;
    }

    std::optional<NoteKind> kindFromSuffix (const juce::String& suffix)
    {
        if (suffix.isEmpty())
            return NoteKind::plain;
        if (suffix == "." || suffix == "d")
            return NoteKind::dotted;
        if (suffix == "t")
            return NoteKind::triplet;
        return std::nullopt;
    }

    std::optional<double> barsToMilliseconds (int count, const juce::String& rest, const MusicalTime& time)
    {
        if (rest.trimStart() != "bar" && rest.trimStart() != "bars")
            return std::nullopt;

        return noteMilliseconds (count * time.numerator, time.denominator, NoteKind::plain, time);
    }
} // namespace

MusicalTime MusicalTime::sanitised (double bpm, int numerator, int denominator) noexcept
{
    MusicalTime time;

    if (std::isfinite (bpm) && bpm >= 1.0 && bpm <= 999.0)
        time.bpm = bpm;

    if (numerator >= 1 && numerator <= 64 && denominator >= 1 && denominator <= 64)
    {
        time.numerator = numerator;
        time.denominator = denominator;
    }

    return time;
}

bool MusicalTime::operator== (const MusicalTime& other) const noexcept
{
    return bpm == other.bpm && numerator == other.numerator && denominator == other.denominator;
}

double noteMilliseconds (int count, int division, NoteKind kind, const MusicalTime& time) noexcept
{
    // A whole note is four beats of the tempo.
    const auto plain = static_cast<double> (count) * 4.0 / static_cast<double> (division) * 60000.0 / time.bpm;

    switch (kind)
    {
        case NoteKind::dotted: return plain * 1.5;
        case NoteKind::triplet: return plain * 2.0 / 3.0;
        case NoteKind::plain: break;
    }

    return plain;
}

std::optional<double> noteToMilliseconds (const juce::String& text, const MusicalTime& time)
{
    const auto t = text.trim().toLowerCase();
    int pos = 0;

    const auto count = readWholeNumber (t, pos);
    if (!count || *count < 1)
        return std::nullopt;

    if (pos >= t.length() || t[pos] != '/')
        return barsToMilliseconds (*count, t.substring (pos), time);

    ++pos;
    const auto division = readWholeNumber (t, pos);
    if (!division || *division < 1)
        return std::nullopt;

    const auto kind = kindFromSuffix (t.substring (pos));
    if (!kind)
        return std::nullopt;

    return noteMilliseconds (*count, *division, *kind, time);
}

juce::String bpmText (double bpm)
{
    auto text = juce::String (bpm, 2);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text;
}

juce::String noteName (int division, NoteKind kind)
{
    auto name = "1/" + juce::String (division);

    switch (kind)
    {
        case NoteKind::dotted: return name + ".";
        case NoteKind::triplet: return name + "t";
        case NoteKind::plain: break;
    }

    return name;
}
} // namespace tap
