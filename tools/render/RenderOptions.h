#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tap::render
{
/** One parameter value asked for on the command line: a number in the parameter's own units,
    or a note value for a time parameter ("1/8.", "2 bars"), read at the render's tempo.
*/
struct ParameterSetting
{
    juce::String id;
    float value = 0.0f;
    juce::String note{}; ///< the note value as written; empty when the value is a number
};

/** What one run of the renderer is asked to do. */
struct RenderOptions
{
    juce::File input;
    juce::File output;
    juce::File state;  ///< a saved state to load first; none when it is the default File
    juce::File preset; ///< a preset file to load after the state; none when it is the default File
    juce::String layoutName{ "7.1.4" };
    int bitDepth = 24; ///< 24 (integer) or 32 (float)
    double tailSeconds = 0.0;
    double bpm = 120.0;                     ///< the tempo the plug-in is given (in 4/4), and note values are read at
    std::vector<ParameterSetting> settings; ///< applied after the state, in order
    /** The output is the layout folded to two ears (binaural, for headphones) instead of the
        layout's channels.
    */
    bool headphones = false;
    juce::File hrtf; ///< the SOFA file of the fold; the system's default set when it is the default File
    bool showHelp = false;
};

/** The outcome of reading a command line: the options, or a one-line error. */
struct ParsedOptions
{
    RenderOptions options;
    juce::String error;

    bool failed() const noexcept { return error.isNotEmpty(); }
};

/** Reads the renderer's arguments (without the program name). Options take their value as
    the next argument or after "=" ("--tail 2", "--tail=2"); the two positional arguments are
    the input and the output file. Checks the form of every value; whether a parameter or a
    layout exists is the renderer's to check.
*/
ParsedOptions parseArguments (const juce::StringArray& arguments);

/** The --help text. */
juce::String getUsage();

/** A strict decimal number: the whole text must be one finite number ("1e3", "-6", "0.5"). */
bool parseNumber (const juce::String& text, double& result);
} // namespace tap::render
