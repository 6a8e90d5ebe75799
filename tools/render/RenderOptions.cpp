/*
 * Parses the renderer's arguments in one pass. Parser walks the list in order and sends anything
 * starting with "-" (except a lone "-") to readOption. The rest are positional and must be exactly
 * two files, input and output, taken relative to the working directory. The first failure is kept
 * and stops the walk, and --help skips the file count. parseNumber is the one number reader behind
 * --tail, --bpm and --set; getUsage builds the help text from the layout names and the default
 * HRTF file.
 */
#include "render/RenderOptions.h"

#include "render/OutputLayouts.h"
#include "tap/MusicalTime.h"
#include "vesk/dsp/SofaHrtf.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tap::render
{
namespace
{
    // The upper limit for --tail: one hour of silence after the input.
    constexpr double maxTailSeconds = 3600.0;
    // The --bpm range, inclusive at both ends.
    constexpr double minBpm = 1.0;
    constexpr double maxBpm = 999.0;

    /** Splits "--name=value" into its two halves; an option without "=" keeps an empty value. */
    struct Argument
    {
        explicit Argument (const juce::String& text)
        {
            // Only long options split at "=": "--bits=32" gives the name "--bits" and the value
            // "32", while "-b=32" stays one name and is rejected as unknown.
            const auto equals = text.indexOfChar ('=');
            const auto isLong = text.startsWith ("--");

            name = isLong && equals > 0 ? text.substring (0, equals) : text;
            inlineValue = isLong && equals > 0 ? text.substring (equals + 1) : juce::String();
            hasInlineValue = isLong && equals > 0;
        }

        juce::String name, inlineValue;
        bool hasInlineValue = false;
    };

    class Parser
    {
    public:
        explicit Parser (const juce::StringArray& args)
            : arguments (args)
        {
        }

        ParsedOptions run()
        {
            juce::StringArray positional;

            // Stops at the first error, so later arguments are not even looked at.
            while (next < arguments.size() && result.error.isEmpty())
            {
                const auto text = arguments[next++];

                // A lone "-" has length 1 and so counts as a file argument.
                if (text.startsWith ("-") && text.length() > 1)
                    readOption (Argument (text));
                else
                    positional.add (text);
            }

            if (result.error.isEmpty() && !result.options.showHelp)
                readFiles (positional);

            // Checked after the walk, so --hrtf may come before or after --headphones; an unset
            // option leaves the default File.
            if (result.options.hrtf != juce::File() && !result.options.headphones)
                fail ("--hrtf needs --headphones");

            return result;
        }

    private:
        void readOption (const Argument& argument)
        {
            const auto& name = argument.name;

            if (name == "-h" || name == "--help")
                result.options.showHelp = true;
            else if (name == "-l" || name == "--layout")
                readValue (argument, [this] (const juce::String& v) { result.options.layoutName = v; });
            else if (name == "-b" || name == "--bits")
                readValue (argument, [this] (const juce::String& v) { readBits (v); });
            else if (name == "-t" || name == "--tail")
                readValue (argument, [this] (const juce::String& v) { readTail (v); });
            else if (name == "--bpm")
                readValue (argument, [this] (const juce::String& v) { readBpm (v); });
            else if (name == "-s" || name == "--set")
                readValue (argument, [this] (const juce::String& v) { readSetting (v); });
            else if (name == "--state")
                readValue (argument, [this] (const juce::String& v) { result.options.state = toFile (v); });
            else if (name == "-p" || name == "--preset")
                readValue (argument, [this] (const juce::String& v) { result.options.preset = toFile (v); });
            else if (name == "--headphones")
                readFlag (argument, result.options.headphones);
            else if (name == "--hrtf")
                readValue (argument, [this] (const juce::String& v) { result.options.hrtf = toFile (v); });
            else
                fail ("unknown option '" + name + "' (see --help)");
        }

        void readFlag (const Argument& argument, bool& flag)
        {
            // A flag given as "--headphones=yes" is an error rather than a silently ignored value.
            if (argument.hasInlineValue)
                return fail ("option " + argument.name + " takes no value");

            flag = true;
        }

        template <typename Use>
        void readValue (const Argument& argument, Use&& use)
        {
            // The value is the text after "=", or else the next argument whatever it starts with:
            // "--tail -1" reads "-1" and fails the range check.
            if (argument.hasInlineValue)
                return use (argument.inlineValue);

            if (next >= arguments.size())
                return fail ("option " + argument.name + " needs a value");

            use (arguments[next++]);
        }

        void readBits (const juce::String& text)
        {
            // Exact text only, so " 24" or "24.0" fails.
            if (text == "24")
                result.options.bitDepth = 24;
            else if (text == "32")
                result.options.bitDepth = 32;
            else
                fail ("--bits must be 24 or 32, not '" + text + "'");
        }

        void readTail (const juce::String& text)
        {
            double seconds = 0.0;
            // Both 0 and 3600 are accepted.
            if (!parseNumber (text, seconds) || seconds < 0.0 || seconds > maxTailSeconds)
                return fail ("--tail must be a number of seconds from 0 to " + juce::String (maxTailSeconds, 0)
                             + ", not '" + text + "'");

            result.options.tailSeconds = seconds;
        }

        void readBpm (const juce::String& text)
        {
            double bpm = 0.0;
            if (!parseNumber (text, bpm) || bpm < minBpm || bpm > maxBpm)
                return fail ("--bpm must be a tempo from " + juce::String (minBpm, 0) + " to "
                             + juce::String (maxBpm, 0) + " BPM, not '" + text + "'");

            result.options.bpm = bpm;
        }

        void readSetting (const juce::String& text)
        {
            const auto equals = text.indexOfChar ('=');
            // The ID runs to the first "=" and is trimmed; with no "=" at all, jmax makes the ID
            // empty and the check below fails.
            const auto id = text.substring (0, juce::jmax (0, equals)).trim();
            double value = 0.0;

            // equals <= 0 covers both a missing "=" and one at the start, as in "=3".
            if (equals <= 0 || id.isEmpty())
                return fail ("--set needs ID=VALUE, not '" + text + "'");

            const auto valueText = text.substring (equals + 1);

            // Only the form is checked here: what a note value is worth depends on --bpm,
            // which may come later on the line.
            if (tap::noteToMilliseconds (valueText, tap::MusicalTime{}))
            {
                // A note value is kept as trimmed text with 0 as its number; it is turned into
                // milliseconds once the tempo is known.
                result.options.settings.push_back ({ id, 0.0f, valueText.trim() });
                return;
            }

            // Anything else must be a plain decimal by parseNumber's rules.
            if (!parseNumber (valueText, value))
                return fail ("--set " + id + ": '" + valueText + "' is not a number or a note value");

            // A double beyond a float's range would become infinite (and the conversion is
            // undefined): held at the largest float, it is clamped to the parameter's range
            // like any other value outside it.
            const auto largest = static_cast<double> (std::numeric_limits<float>::max());
            // For example, 1e39 is stored as the largest float, about 3.4e38.
            result.options.settings.push_back ({ id, static_cast<float> (juce::jlimit (-largest, largest, value)) });
        }

        void readFiles (const juce::StringArray& positional)
        {
            // Both files are required: zero, one or three positional arguments all fail, naming
            // the count found.
            if (positional.size() != 2)
                return fail ("expected two file arguments, INPUT and OUTPUT, but got "
                             + juce::String (positional.size()) + " (see --help)");

            result.options.input = toFile (positional[0]);
            result.options.output = toFile (positional[1]);
        }

        static juce::File toFile (const juce::String& path)
        {
            // Relative paths are resolved against the working directory at parse time.
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        void fail (const juce::String& message)
        {
            // Only the first message is kept, so the error names the earliest problem.
            if (result.error.isEmpty())
                result.error = message;
        }

        // A reference: the parser lives only within parseArguments, while the caller's list is
        // alive.
        const juce::StringArray& arguments;
        int next = 0;
        ParsedOptions result;
    };
} // namespace

ParsedOptions parseArguments (const juce::StringArray& arguments)
{
    return Parser (arguments).run();
}

bool parseNumber (const juce::String& text, double& result)
{
    // Only plain decimals: strtod alone would also take hexadecimal numbers and "infinity".
    const auto trimmed = text.trim();
    // The character filter turns away hex such as "0x10" and words such as "inf" or "nan" before
    // strtod sees them. Text that mixes signs, like "1-2", still passes this filter.
    if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789+-.eE"))
        return false;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    // strtod sets errno only on error, so it is cleared first.
    errno = 0;
    const auto value = std::strtod (utf8.c_str(), &end);

    // The whole text must be consumed ("1-2" stops after the "1"), and an overflow such as "1e999"
    // reports ERANGE.
    if (end != utf8.c_str() + utf8.size() || errno == ERANGE || !std::isfinite (value))
        return false;

    result = value;
    return true;
}

juce::String getUsage()
{
    // The layout list and the default SOFA path are read each time the text is built, so the help
    // shows their current values.
    return "Usage: wendrel-render [options] INPUT OUTPUT\n"
           "\n"
           "Renders the audio file INPUT through Wendrel and writes the WAV file OUTPUT at the\n"
           "input's sample rate. The input is mono, stereo, or has as many channels as the\n"
           "output layout (in the order the renderer writes that layout).\n"
           "\n"
           "Options:\n"
           "  -l, --layout NAME     output layout (default 7.1.4): "
        + OutputLayouts::getNames().joinIntoString (", ")
        + "\n"
          "  -b, --bits 24|32      24-bit integer or 32-bit float samples (default 24)\n"
          "  -s, --set ID=VALUE    sets a parameter in its own units (dB, ms, -1..1 positions,\n"
          "                        0/1 for Active), e.g. --set Tap-A-Input-0=0; repeatable,\n"
          "                        applied after --state and --preset; values outside the range are clamped.\n"
          "                        Time parameters also take note values at --bpm: 1/4, 1/8. or 1/8d\n"
          "                        (dotted), 1/8t (triplet), 3/16, 1 bar, 2 bars (bars of 4/4),\n"
          "                        e.g. --set Tap-A-Input-Time-0=1/8.\n"
          "      --bpm N           the host tempo the plug-in sees, in 4/4 (default 120)\n"
          "      --state FILE      loads a saved plug-in state (the bytes a host stores)\n"
          "  -p, --preset FILE     loads a preset file (.tappreset) after the state\n"
          "  -t, --tail SECONDS    renders this much silence after the input so delays ring\n"
          "                        out (default 0)\n"
          "      --headphones      writes OUTPUT as a 2-channel binaural file for headphones:\n"
          "                        what the layout's speakers would play, as heard from the\n"
          "                        listening position (instead of the layout's channels)\n"
          "      --hrtf FILE       the head-related impulse responses of --headphones, a SOFA\n"
          "                        file (default: "
        + vesk::dsp::SofaHrtf::getDefaultFile().getFullPathName()
        + ")\n"
          "  -h, --help            shows this text\n"
          "\n"
          "Routes reach their set gains and delays before the first input sample (the\n"
          "plug-in's 100 ms glide runs on silence first). Peak levels of every output\n"
          "channel are printed at the end; progress goes to standard error on long renders.\n";
}
} // namespace tap::render
