// Arbitrary bytes as a preset file, read through the preset manager's loading path: a damaged
// or hostile file must be refused or applied safely, never crash, hang or corrupt the
// parameters, and the state must keep exactly one entry per parameter.

#include "FuzzSupport.h"

#include "vesk/presets/PresetXml.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Nesting that once overflowed the stack of the framework's recursive XML reader. Larger than
// the inputs the fuzzer makes, so it is checked once. The text is built in one piece: grown
// three bytes at a time, it took 23 s and 2 GB under AddressSanitizer.
void requireDeepNestingIsRefused (tap::TapDelayProcessor& processor)
{
    std::string text ("<Wendrel preset_name=\"Deep\">");
    text.reserve (text.size() + 50000 * 7 + 10);
    for (int i = 0; i < 50000; ++i)
        text += "<a>";
    for (int i = 0; i < 50000; ++i)
        text += "</a>";
    text += "</Wendrel>";

    const auto file = fuzz::scratchFolder().getChildFile ("Deep.tappreset");
    fuzz::require (file.replaceWithData (text.data(), text.size()), "the scratch file can be written");
    fuzz::require (!processor.getPresetManager().loadPresetFile (file), "a preset nested 50,000 deep is refused");
}

// Sorted identifiers on both sides: n log n, where a search per parameter would be n squared.
std::vector<juce::String> sorted (std::vector<juce::String> ids)
{
    std::sort (ids.begin(), ids.end());
    return ids;
}

void requireOneEntryPerParameter (tap::TapDelayProcessor& processor)
{
    static const auto parameterIds = [&processor]
    {
        std::vector<juce::String> ids;
        for (auto* parameter : processor.getParameters())
            ids.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());
        return sorted (ids);
    }();

    std::vector<juce::String> entryIds;
    for (const auto& entry : processor.getTreeState().state)
        entryIds.push_back (entry.getProperty ("id").toString());

    fuzz::require (sorted (entryIds) == parameterIds, "exactly one state entry per parameter");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzz::sharedProcessor();
    static const auto checkedOnce = (requireDeepNestingIsRefused (processor), true);
    juce::ignoreUnused (checkedOnce);

    static const auto file = fuzz::scratchFolder().getChildFile ("Fuzzed.tappreset");
    fuzz::require (fuzz::writeScratchFile (file, data, size), "the scratch file can be written");

    const auto before = processor.getTreeState().state;
    const auto entries = before.getNumChildren();

    if (!processor.getPresetManager().loadPresetFile (file))
    {
        const auto after = processor.getTreeState().state;
        fuzz::require (after == before && after.getNumChildren() == entries, "a refused preset changes no entry");
        return 0;
    }

    fuzz::requireParametersInRange (processor);
    requireOneEntryPerParameter (processor);
    fuzz::requireFiniteProcessing (processor);

    // The next input starts from the known values: a preset leaves those it does not name.
    fuzz::restoreKnownValues();
    return 0;
}
