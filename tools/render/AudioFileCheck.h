#pragma once

#include <juce_core/juce_core.h>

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
} // namespace tap::render
