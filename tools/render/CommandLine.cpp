/*
 * Turns the program's arguments into a render and its report. The argc/argv overload decodes each
 * argument as UTF-8 and hands the list to the StringArray overload. That overload parses the
 * options and answers --help with the usage text. Otherwise it renders with callbacks that print
 * warnings and progress to err, then prints the summary to out.
 */
#include "render/CommandLine.h"

#include "render/Renderer.h"
#include "vesk/files/Utf8Text.h"

#include <cstring>
#include <iomanip>

namespace tap::render
{
namespace
{
    constexpr const char* programName = "wendrel-render";

    juce::String decibelText (float peak)
    {
        // A zero peak has no decibel value and prints "-inf"; otherwise two decimals, so a peak of
        // 0.5 prints -6.02.
        return peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels (peak, -1000.0f), 2) : juce::String ("-inf");
    }

    void printSummary (std::ostream& out, const RenderOptions& options, const RenderResult& result)
    {
        // Frames divided by the rate: 96000 samples at 48000 Hz print 2.000 s.
        const auto seconds = static_cast<double> (result.numSamples) / result.sampleRate;
        out << "wrote " << options.output.getFullPathName() << ": " << options.layoutName
            << (options.headphones ? " folded for headphones (binaural)" : "") << ", " << result.numChannels
            << " channels, " << result.sampleRate << " Hz, " << (options.bitDepth == 32 ? "32-bit float" : "24-bit")
            << ", " << juce::String (seconds, 3) << " s\n";

        out << "peak levels (dBFS):\n";
        // Channels are numbered from 1, beside the name each peak carries.
        for (size_t c = 0; c < result.peaks.size(); ++c)
            out << "  " << std::setw (2) << c + 1 << " " << std::left << std::setw (4) << result.peaks[c].name
                << std::right << " " << std::setw (8) << decibelText (result.peaks[c].peak) << "\n";
    }

    RenderCallbacks makeCallbacks (std::ostream& err, bool errIsTerminal)
    {
        RenderCallbacks callbacks;
        // The callbacks hold err by reference; render uses them while runCommandLine still holds
        // err.
        callbacks.warning = [&err] (const juce::String& message)
        { err << programName << ": warning: " << message << "\n"; };

        callbacks.progress = [&err, errIsTerminal] (double fraction)
        {
            const auto percent = juce::roundToInt (fraction * 100.0);

            // A terminal gets one line, rewritten with a carriage return and ended at 100%. A file
            // or pipe gets a line only at each multiple of 10 above 0.
            if (errIsTerminal)
                err << "\r" << programName << ": rendering " << percent << "%" << (percent >= 100 ? "\n" : "")
                    << std::flush;
            else if (percent % 10 == 0 && percent > 0)
                err << programName << ": rendering " << percent << "%\n";
        };

        return callbacks;
    }
} // namespace

int runCommandLine (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool errIsTerminal)
{
    const auto parsed = parseArguments (arguments);

    if (parsed.failed())
    {
        err << programName << ": error: " << parsed.error << "\n";
        return 2;
    }

    if (parsed.options.showHelp)
    {
        out << getUsage();
        return 0;
    }

    const auto result = render (parsed.options, makeCallbacks (err, errIsTerminal));

    if (result.failed())
    {
        err << programName << ": error: " << result.error << "\n";
        return 1;
    }

    printSummary (out, parsed.options, result);
    return 0;
}

int runCommandLine (int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal)
{
    juce::StringArray arguments;
    // argv[0] is the program's name and is skipped.
    const auto decoded = decodeArguments (argc - 1, argv + 1, arguments);

    if (decoded.failed())
    {
        err << programName << ": error: " << decoded.getErrorMessage() << "\n";
        return 2;
    }

    return runCommandLine (arguments, out, err, errIsTerminal);
}

bool isUtf8Text (const char* bytes, size_t length)
{
    return vesk::isWellFormedUtf8 (bytes, length);
}

juce::Result decodeArguments (int count, const char* const* bytes, juce::StringArray& arguments)
{
    // On failure, the arguments decoded before the bad one remain in the list.
    arguments.clearQuick();

    for (int i = 0; i < count; ++i)
    {
        const auto length = std::strlen (bytes[i]);

        if (!isUtf8Text (bytes[i], length))
            return juce::Result::fail ("argument " + juce::String (i + 1) + " is not UTF-8 text");

        arguments.add (juce::String::fromUTF8 (bytes[i], static_cast<int> (length)));
    }

    return juce::Result::ok();
}
} // namespace tap::render
