#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tap::render
{
/** Checks the structure of a WAV (RIFF or RF64) or AIFF file before the framework's reader
    sees it. That reader believes every size a file states: a metadata chunk claiming 4 GB
    makes it allocate 4 GB, and a header claiming a hundred or more channels takes its channel
    layout code into undefined behaviour.

    Checked: the file's kind; every chunk before the audio data lies within the file (the
    audio data itself may claim more than the file holds, as a recording cut short does: the
    renderer reads what is there); a format chunk (fmt or COMM) comes before the audio data,
    is long enough, and states 1 to maxChannels channels and a sample size the reader takes.

    Returns an empty string when the file passes, otherwise what is wrong, e.g. "the fmt chunk
    claims 65535 channels; at most 12 are accepted" or "the 'bext' chunk claims 4294967295
    bytes but the file has 812".
*/
juce::String findProblemInAudioFile (juce::InputStream& input, int maxChannels);

/** An input as the renderer reads it, or why it cannot be read. */
struct CheckedInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    /** The frames the header claims, and those that the file's size can hold, at most that. */
    juce::int64 claimedLength = 0, length = 0;
    juce::String error;
};

/** Checks the stream's structure (see findProblemInAudioFile) and only then opens the
    framework's WAV or AIFF reader on it.
*/
CheckedInput openCheckedInput (std::unique_ptr<juce::InputStream> input, int maxChannels);
} // namespace tap::render
