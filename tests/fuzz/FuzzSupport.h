#pragma once

#include "tap/TapDelayProcessor.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// What the fuzz targets share: the framework started once, a processor prepared once, and
// the checks that turn a broken promise into a crash libFuzzer reports.

/** What each fuzz target defines: libFuzzer calls it once per input. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace fuzz
{
/** Starts the framework's message manager on first use; the calling thread becomes the
    message thread, as it is in a host.
*/
void initialiseFramework();

/** One processor for the whole run, prepared for 7.1.4 at 48 kHz in blocks of 64. Building
    one per input would spend the run constructing 1616 parameters.
*/
tap::TapDelayProcessor& sharedProcessor();

/** Sets every parameter of the shared processor that an input changed back to the value it
    had when the processor was made. Each input then starts alike, and a finding reproduces from
    its input alone: a restored state or a preset leaves the parameters it does not name as they
    were. Cheap: only the values that differ are set, where restoring a whole saved state reads
    and connects 1616 entries.
*/
void restoreKnownValues();

/** Writes the bytes over the file in place: the framework's replaceWithData makes, writes and
    renames a temporary file each time.
*/
bool writeScratchFile (const juce::File& file, const std::uint8_t* data, std::size_t size);

/** Aborts, naming the broken promise, when the condition is false. */
void require (bool condition, const char* promise);

/** Every parameter's normalised value is finite and within 0 to 1. */
void requireParametersInRange (juce::AudioProcessor& processor);

/** Processes a short block of noise and requires finite output: what a restored state does to
    the sound shows in its first samples, as every route glides from there.
*/
void requireFiniteProcessing (juce::AudioProcessor& processor);

/** The bytes as text, as a host's text field hands it over: nothing when they are not valid
    UTF-8, which no host's string holds.
*/
std::optional<juce::String> toString (const std::uint8_t* data, std::size_t size);

/** A scratch folder for the run, removed at exit. */
const juce::File& scratchFolder();
} // namespace fuzz
