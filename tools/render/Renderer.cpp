/*
 * Renders one audio file offline through a TapDelayProcessor and writes the result as a WAV file,
 * optionally folded to two ears for headphones. RenderJob chains its steps with short-circuiting
 * &&, so each runs only when every earlier one succeeded. Earlier steps fill members that later
 * ones read: the reader and sample rate, the channel sets and WAV orders, the processor, the HRTF
 * and the output writer. Samples go from the reader into the processor in processor channel order,
 * then into the WAV writer in file order. The writer writes through ForwardingStream into an
 * AtomicFileWriter, whose highest reached position must cover the expected data size before the
 * file is committed.
 */
#include "render/Renderer.h"

#include "render/AudioFileCheck.h"
#include "render/InterruptCleanup.h"
#include "render/OutputLayouts.h"
#include "render/WavChannelOrder.h"
#include "tap/MusicalTime.h"
#include "tap/StateBlockCheck.h"
#include "tap/TapDelayProcessor.h"
#include "vesk/dsp/HeadphoneRenderer.h"
#include "vesk/files/AtomicFileWriter.h"
#include "vesk/files/RegularFile.h"
#include "vesk/presets/PresetXml.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>
#include <sys/stat.h>

namespace tap::render
{
namespace
{
    using CS = juce::AudioChannelSet;

    // Every processBlock call uses this length, in the warm-up and in the render; only the last
    // render block can be shorter.
    constexpr int blockSize = 512;
    // 16 × 1024 × 1024 = 16,777,216 bytes, which also keeps the later int cast of the state size
    // in range.
    constexpr juce::int64 maxStateFileBytes = juce::int64{ 16 } * 1024 * 1024;

    juce::String quoted (const juce::File& file)
    {
        return "'" + file.getFullPathName() + "'";
    }

    // Gives text for the layout error, such as "mono" for one channel or "12-channel" for twelve.
    juce::String describe (const CS& set)
    {
        return set.size() == 1 ? juce::String ("mono") : juce::String (set.size()) + "-channel";
    }

    /** The status of the file a path leads to, links followed; false when there is none. */
    bool statusOf (const juce::File& file, struct stat& info)
    {
        // A default File counts as no file, so unset options never match anything; stat follows
        // links, so a link to the input counts as the input.
        return file != juce::File() && stat (file.getFullPathName().toRawUTF8(), &info) == 0;
    }

    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        struct stat infoA = {}, infoB = {};
        // Compares device and inode, so two different paths to one file match, whether they differ
        // by a link or by spelling; a path with no file never matches.
        return statusOf (a, infoA) && statusOf (b, infoB) && infoA.st_dev == infoB.st_dev
            && infoA.st_ino == infoB.st_ino;
    }

    /** Hands the WAV writer, which deletes the stream it writes to, the safe writer's stream,
        which stays with its owner. Counts the bytes that reached it.
    */
    class ForwardingStream : public juce::OutputStream
    {
    public:
        // bytesReached is kept by reference and must outlive the stream; RenderJob passes its
        // bytesWritten member.
        ForwardingStream (juce::OutputStream& destination, juce::int64& bytesReached)
            : target (destination)
            , highest (bytesReached)
        {
        }

        void flush() override { target.flush(); }
        juce::int64 getPosition() override { return target.getPosition(); }
        bool setPosition (juce::int64 position) override { return target.setPosition (position); }

        bool write (const void* data, size_t numBytes) override
        {
            // A failed write leaves the count unchanged and reports failure to the WAV writer.
            if (!target.write (data, numBytes))
                return false;

            // Keeps the highest position rather than a sum, so the header rewrite after seeking
            // back to 0 does not add to the count.
            highest = juce::jmax (highest, target.getPosition());
            return true;
        }

    private:
        juce::OutputStream& target;
        juce::int64& highest;
    };

    /** A host's transport as the renderer plays it: a fixed tempo in 4/4. */
    class TempoPlayHead : public juce::AudioPlayHead
    {
    public:
        explicit TempoPlayHead (double tempo)
            : bpm (tempo)
        {
        }

        // Reports only a tempo and a 4/4 signature; no sample position or playing state is set.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo position;
            position.setBpm (bpm);
            position.setTimeSignature (TimeSignature{ 4, 4 });
            return position;
        }

    private:
        double bpm;
    };

    bool isTimeParameter (const juce::String& id)
    {
        // Matches any id containing "-Time-", such as Tap-A-Input-Time-0 and Tap-A-Time-from-B.
        return id.contains ("-Time-");
    }

    /** One render, step by step; each step answers false after recording its error. */
    class RenderJob
    {
    public:
        // Holds references to both arguments, so they must outlive the job; render keeps the job
        // alive only for the call.
        RenderJob (const RenderOptions& o, const RenderCallbacks& c)
            : options (o)
            , callbacks (c)
        {
        }

        RenderResult run()
        {
            // The && chain stops at the first false; fillResult runs only after a full success,
            // and otherwise result carries the error set by fail.
            if (checkOutput() && openInput() && chooseLayouts() && loadHrtf() && createProcessor() && loadState()
                && loadPreset() && applySettings() && prepare() && openOutput() && renderAll() && finishOutput())
                fillResult();

            return result;
        }

    private:
        bool fail (const juce::String& message)
        {
            // Replaces any earlier message; returning false lets each step write "return fail
            // (...)".
            result.error = message;
            return false;
        }

        void warn (const juce::String& message) const
        {
            // Warnings are optional and never stop the render.
            if (callbacks.warning)
                callbacks.warning (message);
        }

        //======================================================================================
        // Checked before anything is rendered: a render must never destroy what it reads, and
        // a device, pipe or folder in the output's place stays what it is.
        bool checkOutput()
        {
            // The parent folder must exist; checkTarget then rules on the output path itself.
            const auto folder = options.output.getParentDirectory();
            if (!folder.isDirectory())
                return fail ("cannot write output " + quoted (options.output) + ": no folder " + quoted (folder));

            if (const auto target = vesk::AtomicFileWriter::checkTarget (options.output); !target)
                return fail ("cannot write output " + quoted (options.output) + ": " + target.error);

            // Unset files are default Files, which statusOf treats as absent, so they never
            // collide with the output.
            for (const auto& [other, what] : { std::pair{ &options.input, "input" },
                                               std::pair{ &options.state, "state file" },
                                               std::pair{ &options.preset, "preset file" },
                                               std::pair{ &options.hrtf, "HRTF file" } })
                if (isSameFile (options.output, *other))
                    return fail ("cannot write output " + quoted (options.output) + ": it is the " + what + " "
                                 + quoted (*other));

            return true;
        }

        bool openInput()
        {
            struct stat info = {};
            if (!statusOf (options.input, info))
                return fail ("cannot read input " + quoted (options.input) + ": no such file");
            // Checked after links are followed, so a link to a regular file is accepted and a FIFO
            // or device is refused.
            if (!S_ISREG (info.st_mode))
                return fail ("cannot read input " + quoted (options.input) + ": it is not a regular file");

            auto input =
                openCheckedInput (std::make_unique<juce::FileInputStream> (options.input), maximumInputChannels());
            if (input.reader == nullptr)
                return fail ("cannot read input " + quoted (options.input) + ": " + input.error);

            reader = std::move (input.reader);
            inputLength = input.length;

            sampleRate = reader->sampleRate;
            // Written as a negated range so that a NaN rate, for which both comparisons are false,
            // is refused too.
            if (!(sampleRate >= minimumSampleRate && sampleRate <= maximumSampleRate))
                return fail ("input " + quoted (options.input) + " has a sample rate of " + juce::String (sampleRate)
                             + " Hz: the renderer takes " + juce::String (minimumSampleRate) + " to "
                             + juce::String (maximumSampleRate) + " Hz");

            // The reader's usable length can fall short of the header's claim; the render uses the
            // shorter one.
            if (inputLength < input.claimedLength)
                warn ("input " + quoted (options.input) + " claims " + juce::String (input.claimedLength)
                      + " samples but holds at most " + juce::String (inputLength) + ": rendering those");

            return true;
        }

        bool chooseLayouts()
        {
            outputSet = OutputLayouts::fromName (options.layoutName);

            // An unknown name comes back as a disabled set.
            if (outputSet.isDisabled())
                return fail ("unknown layout '" + options.layoutName
                             + "' (known: " + OutputLayouts::getNames().joinIntoString (", ") + ")");

            const auto numInputs = static_cast<int> (reader->numChannels);
            // One input channel is mono and two are stereo; otherwise a count equal to the
            // output's takes the output layout itself, and any other count becomes discrete
            // channels, e.g. 6 inputs with a 12-channel output give discreteChannels (6), which
            // isLayoutAccepted then rules on.
            inputSet = numInputs == 1           ? CS::mono()
                : numInputs == 2                ? CS::stereo()
                : numInputs == outputSet.size() ? outputSet
                                                : CS::discreteChannels (numInputs);

            if (!TapDelayProcessor::isLayoutAccepted (inputSet, outputSet))
                return fail ("the input has " + juce::String (numInputs) + " channels: a " + options.layoutName
                             + " output takes a mono, stereo or " + describe (outputSet) + " input");

            // With headphones the file holds two ears, so its order is stereo even though the
            // processor still outputs the full layout.
            outputOrder = WavChannelOrder::forLayout (options.headphones ? CS::stereo() : outputSet);
            inputOrder = WavChannelOrder::forLayout (inputSet);
            return true;
        }

        // Before the processor: a set that cannot be read stops the render with nothing written.
        bool loadHrtf()
        {
            if (!options.headphones)
                return true;

            const auto file = options.hrtf == juce::File() ? vesk::dsp::SofaHrtf::getDefaultFile() : options.hrtf;
            juce::String why;
            // Loaded at the input's rate, so this must follow openInput.
            if (!hrtf.load (file, sampleRate, why))
                return fail ("cannot read HRTF file " + quoted (file) + ": " + why);

            return true;
        }

        bool createProcessor()
        {
            processor = std::make_unique<TapDelayProcessor>();
            // As in a host: the blocks see the tempo, and note values are read at it from the start.
            processor->setPlayHead (&playHead);
            // The tempo is given twice: the play head serves it to the blocks, and the published
            // host tempo is what applySetting reads note values at.
            processor->getHostTempo().publish (options.bpm, 4, 4);

            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (inputSet);
            layout.outputBuses.add (outputSet);

            // The processor gets exactly one input bus and one output bus.
            if (!processor->setBusesLayout (layout))
                return fail ("the plug-in refused the " + options.layoutName + " layout");

            return true;
        }

        bool loadState()
        {
            if (options.state == juce::File())
                return true;

            // A saved state is a few hundred kilobytes; anything far larger, or anything but a
            // regular file (a FIFO would block, a device never end), is not one.
            juce::MemoryBlock data;
            juce::String why;
            // On failure, why is read as finishing the sentence after "it ".
            if (!vesk::readRegularFile (options.state, maxStateFileBytes, data, why))
                return fail ("cannot read state file " + quoted (options.state) + ": it " + why);

            // The bytes are parsed here only to check them; the processor is handed the raw block
            // below.
            const auto tree = readStateBlock (data.getData(), data.getSize());
            if (!tree.isValid())
                return fail ("state file " + quoted (options.state) + " holds no saved plug-in state");

            // A tree of another type is still applied, with a warning.
            if (!tree.hasType ("Wendrel"))
                warn ("state file " + quoted (options.state) + " is a '" + tree.getType().toString()
                      + "' tree, not a Wendrel state: only its matching values apply");

            // The size fits in int because the read was capped at 16 MiB.
            processor->setStateInformation (data.getData(), static_cast<int> (data.getSize()));
            return true;
        }

        bool loadPreset()
        {
            if (options.preset == juce::File())
                return true;

            const auto document = vesk::readPresetDocument (options.preset);
            if (document.xml == nullptr)
                return fail ("cannot read preset file " + quoted (options.preset) + ": "
                             + document.error.fromFirstOccurrenceOf ("] ", false, false));
            const auto& xml = document.xml;

            auto& manager = processor->getPresetManager();
            // The preset is checked as a ValueTree before it is loaded.
            if (!manager.isPresetValid (juce::ValueTree::fromXml (*xml)))
                return fail ("preset file " + quoted (options.preset) + " is not a Wendrel preset");

            manager.loadStateFromXml (xml.get());
            return true;
        }

        bool applySettings()
        {
            // Settings apply in command-line order, so a later one for the same id wins; the first
            // failure stops the rest.
            for (const auto& setting : options.settings)
                if (!applySetting (setting))
                    return false;

            return true;
        }

        bool applySetting (const ParameterSetting& setting)
        {
            auto* parameter = processor->getTreeState().getParameter (setting.id);

            if (parameter == nullptr)
                return fail ("unknown parameter '" + setting.id + "' (identifiers look like Tap-A-Input-0 or Tap-B-X)");

            auto value = setting.value;
            if (setting.note.isNotEmpty())
            {
                if (!isTimeParameter (setting.id))
                    return fail ("--set " + setting.id + "=" + setting.note
                                 + ": note values are for time parameters only (Tap-A-Input-Time-0, "
                                   "Tap-A-Time-from-B, Tap-A-Feedback-Time-0 ...)");

                // A note value that cannot be converted becomes 0 ms, which is then clamped like
                // any other number.
                value = static_cast<float> (
                    noteToMilliseconds (setting.note, processor->getHostTempo().read()).value_or (0.0));
            }

            const auto& range = parameter->getNormalisableRange();
            // Measured before clamping: with a range of 0 to 2000 and 2500 asked for, outside is
            // true and wanted is 2000.
            const auto outside = value < range.start || value > range.end;
            const auto wanted = juce::jlimit (range.start, range.end, value);

            parameter->setValueNotifyingHost (parameter->convertTo0to1 (wanted));
            // The value is read back after setting because the parameter can snap it to a step;
            // reached is what the render will use.
            const auto reached = parameter->convertFrom0to1 (parameter->getValue());

            const auto written = setting.note.isNotEmpty()
                ? setting.note + " (" + juce::String (value, 2) + " ms at " + bpmText (options.bpm) + " BPM)"
                : juce::String (value);

            // A note value falls between steps as a rule: only its clamping is worth a word.
            if (outside)
                warn (setting.id + " = " + written + " is outside " + juce::String (range.start) + " to "
                      + juce::String (range.end) + ": clamped to " + juce::String (reached));
            else if (setting.note.isEmpty() && std::abs (reached - wanted) > 1.0e-4f * (range.end - range.start))
                warn (setting.id + " = " + juce::String (setting.value) + " is between steps: set to "
                      + juce::String (reached));

            return true;
        }

        bool prepare()
        {
            processor->setNonRealtime (true);
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            // Prepared at the input's rate and the fixed block size before any block is processed.
            processor->prepareToPlay (sampleRate, blockSize);

            // The processor works in place on buffer, which is sized for the output layout;
            // inputBlock takes the file's channels before they are placed.
            buffer.setSize (outputSet.size(), blockSize);
            inputBlock.setSize (inputSet.size(), blockSize);

            if (options.headphones)
            {
                // The fold is set up for the output layout's speakers; ears holds its two
                // channels.
                headphones.prepare (hrtf, vesk::dsp::SpeakerLayout (outputSet), blockSize);
                ears.setSize (2, blockSize);
            }

            // Every route glides to its new gain and delay over 0.1 s after the first block.
            // Running that glide on silence makes the render exact from the first sample.
            const auto glideBlocks = static_cast<int> (std::floor (0.1 * sampleRate)) / blockSize + 2;
            // Integer division plus two whole blocks, e.g. at 48 kHz 4800 / 512 = 9, plus 2 = 11
            // blocks, which is 5632 samples and covers the 4800-sample glide.
            for (int b = 0; b < glideBlocks; ++b)
            {
                // Cleared every time because processBlock leaves its output in the buffer.
                buffer.clear();
                processor->processBlock (buffer, midi);
            }

            return true;
        }

        bool openOutput()
        {
            outputFile = std::make_unique<vesk::AtomicFileWriter> (options.output);

            // With no stream, commit is called only to get the error text.
            if (outputFile->getStream() == nullptr)
                return fail ("cannot write output " + quoted (options.output) + ": " + outputFile->commit().error);

            // An interrupted render leaves no hidden part-written file behind.
            removeOnInterrupt (outputFile->getTemporaryFile());

            // The wrapper forwards to a stream the AtomicFileWriter still owns and records into
            // bytesWritten how far the file reached.
            auto stream = std::make_unique<ForwardingStream> (*outputFile->getStream(), bytesWritten);
            juce::WavAudioFormat wav;
            // The file's channel set comes from outputOrder, so headphones give a stereo file.
            writer.reset (wav.createWriterFor (stream.get(), sampleRate, outputOrder.fileSet, options.bitDepth, {}, 0));

            if (writer == nullptr)
                return fail ("cannot write a " + juce::String (options.bitDepth) + "-bit WAV file for the "
                             + options.layoutName + " layout");

            // Released only after success; if the writer was not created, the unique_ptr deletes
            // just the wrapper.
            [[maybe_unused]] auto* owned = stream.release(); // the writer owns it now
            return true;
        }

        //======================================================================================
        bool renderAll()
        {
            // Input plus the rounded tail, e.g. 480000 samples of input and a 2 s tail at 48 kHz
            // give 576000.
            totalSamples = inputLength + static_cast<juce::int64> (std::llround (options.tailSeconds * sampleRate));
            peaks.assign (outputOrder.processorChannel.size(), 0.0f);
            // Only renders longer than the threshold, measured in seconds of audio, report
            // progress.
            reportsProgress = static_cast<double> (totalSamples) > progressThresholdSeconds * sampleRate;

            for (juce::int64 position = 0; position < totalSamples; position += blockSize)
            {
                // The last block takes the remainder, e.g. 1000 samples give blocks of 512 and
                // 488.
                const auto numSamples = static_cast<int> (juce::jmin<juce::int64> (blockSize, totalSamples - position));

                if (!renderBlock (position, numSamples))
                {
                    // Tells a stream failure apart from a writer failure whose stream is still
                    // good.
                    const auto status = outputFile->checkStream();
                    return fail ("cannot write output " + quoted (options.output) + ": "
                                 + (status ? juce::String ("writing failed") : status.error));
                }

                reportProgress (position + numSamples);
            }

            return true;
        }

        bool renderBlock (juce::int64 position, int numSamples)
        {
            // Cleared first, so tail blocks feed silence and a block only partly covered by the
            // input is zero after numRead.
            buffer.clear();

            if (position < inputLength)
            {
                const auto numRead = static_cast<int> (juce::jmin<juce::int64> (numSamples, inputLength - position));
                // Reads in file channel order into inputBlock; each file channel f then goes to
                // processor channel inputOrder.processorChannel[f].
                reader->read (inputBlock.getArrayOfWritePointers(), inputBlock.getNumChannels(), position, numRead);

                for (int f = 0; f < inputBlock.getNumChannels(); ++f)
                    buffer.copyFrom (inputOrder.processorChannel[(size_t) f], 0, inputBlock, f, 0, numRead);
            }

            // A view of the first numSamples of buffer, with no copy, so a short last block is
            // processed at its own length.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);
            processor->processBlock (block, midi);

            if (options.headphones)
            {
                // All output channels fold into two ears; block then points at ears, so the rest
                // of the step sees two channels.
                headphones.process (block.getArrayOfReadPointers(),
                                    ears.getWritePointer (0),
                                    ears.getWritePointer (1),
                                    numSamples);
                block = juce::AudioBuffer<float> (ears.getArrayOfWritePointers(), 2, numSamples);
            }

            std::vector<const float*> fileChannels;
            for (size_t f = 0; f < outputOrder.processorChannel.size(); ++f)
            {
                // File channel f takes processor channel processorChannel[f]; its peak is kept per
                // file channel, in file order.
                const auto channel = outputOrder.processorChannel[f];
                fileChannels.push_back (block.getReadPointer (channel));
                peaks[f] = juce::jmax (peaks[f], block.getMagnitude (channel, 0, numSamples));
            }

            return writer->writeFromFloatArrays (fileChannels.data(),
                                                 static_cast<int> (fileChannels.size()),
                                                 numSamples);
        }

        void reportProgress (juce::int64 done)
        {
            if (!reportsProgress || !callbacks.progress)
                return;

            // The jmax guards against a zero total; 100 × done is computed in 64 bits.
            const auto percent = static_cast<int> (100 * done / juce::jmax<juce::int64> (1, totalSamples));
            // The callback fires only when the whole percent changes; lastPercent starting at -1
            // makes the first call always fire.
            if (percent != lastPercent)
                callbacks.progress (percent / 100.0);

            lastPercent = percent;
        }

        bool finishOutput()
        {
            // Must come before the size check and the commit, since the header is written only
            // when the writer closes.
            writer.reset(); // writes the final header

            const auto dataBytes =
                totalSamples * (juce::int64) outputOrder.processorChannel.size() * (options.bitDepth / 8);
            if (bytesWritten < dataBytes)
                return fail ("cannot write output " + quoted (options.output) + ": the file came out short");

            // Only a full, long-enough file reaches the commit; any earlier failure leaves the
            // target alone.
            if (const auto committed = outputFile->commit(); !committed)
                return fail ("cannot write output " + quoted (options.output) + ": " + committed.error);

            return true;
        }

        void fillResult()
        {
            // Counts file channels, so a headphone render reports 2.
            result.numChannels = (int) outputOrder.processorChannel.size();
            result.sampleRate = sampleRate;
            result.numSamples = totalSamples;

            for (size_t f = 0; f < peaks.size(); ++f)
                result.peaks.push_back (
                    { CS::getAbbreviatedChannelTypeName (outputOrder.processorTypes[(int) f]), peaks[f] });
        }

        //======================================================================================
        const RenderOptions& options;
        const RenderCallbacks& callbacks;
        RenderResult result;

        std::unique_ptr<juce::AudioFormatReader> reader;
        double sampleRate = 0.0;
        juce::int64 inputLength = 0;
        CS inputSet, outputSet;
        WavChannelOrder inputOrder, outputOrder;

        vesk::dsp::SofaHrtf hrtf;
        vesk::dsp::HeadphoneRenderer headphones;
        juce::AudioBuffer<float> ears;

        // Outlives the processor, which points to it.
        TempoPlayHead playHead{ options.bpm };
        // Null until createProcessor; every later step uses it.
        std::unique_ptr<TapDelayProcessor> processor;
        juce::AudioBuffer<float> buffer, inputBlock;
        juce::MidiBuffer midi;

        // Torn down from the bottom: the WAV writer finishes into the file's stream, the file
        // removes an unfinished temporary, and only then is the interruption cleanup disarmed.
        const struct Disarm
        {
            // Handing removeOnInterrupt a default File clears the registered path.
            ~Disarm() { removeOnInterrupt ({}); }
        } disarm;
        std::unique_ptr<vesk::AtomicFileWriter> outputFile;
        // Updated through the ForwardingStream's reference; finishOutput compares it with the
        // expected data size.
        juce::int64 bytesWritten = 0;
        std::unique_ptr<juce::AudioFormatWriter> writer;

        juce::int64 totalSamples = 0;
        std::vector<float> peaks;
        bool reportsProgress = false;
        int lastPercent = -1;
    };
} // namespace

// Returns the channel count of the widest known layout, and at least 1.
int maximumInputChannels()
{
    int most = 1;
    for (const auto& name : OutputLayouts::getNames())
        most = juce::jmax (most, OutputLayouts::fromName (name).size());
    return most;
}

RenderResult render (const RenderOptions& options, const RenderCallbacks& callbacks)
{
    // The job is a temporary, so the references it holds stay valid for the whole call.
    return RenderJob (options, callbacks).run();
}
} // namespace tap::render
