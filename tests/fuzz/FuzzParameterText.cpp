// Arbitrary text typed into a host's parameter field, through the three text-to-value
// conversions (percent, decibels, time) and the parameters that use them: whatever is typed,
// the parameter receives a finite normalised value within 0 to 1, and the value it shows for
// that reads back as the same value.

#include "FuzzSupport.h"
#include "tap/ParameterText.h"

#include <cmath>

namespace
{
void requireTextPathSafe (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const auto value = parameter.getValueForText (text);
    fuzz::require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "typed text gives a value in 0..1");

    const auto shown = parameter.getText (value, 0);
    const auto again = parameter.getValueForText (shown);
    fuzz::require (std::isfinite (again) && again >= 0.0f && again <= 1.0f, "shown text gives a value in 0..1");
    fuzz::require (parameter.getText (again, 0) == shown, "a shown text reads back as itself");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto typed = fuzz::toString (data, size);
    if (!typed)
        return 0;
    const auto& text = *typed;

    // The conversions themselves must not crash; what they return for nonsense is up to the
    // parameter's range to tame.
    [[maybe_unused]] volatile auto percent = tap::text::percentToValue (text);
    [[maybe_unused]] volatile auto decibels = tap::text::decibelToValue (text);
    [[maybe_unused]] volatile auto milliseconds = tap::text::timeToValue (text);

    auto& processor = fuzz::sharedProcessor();
    static const juce::StringArray ids{ "Tap-A-X",
                                        "Tap-A-Output",
                                        "Tap-A-Input-0",
                                        "Tap-A-Input-Time-0",
                                        "Tap-B-Time-from-A" };
    for (const auto& id : ids)
    {
        auto* parameter = processor.getTreeState().getParameter (id);
        fuzz::require (parameter != nullptr, "the parameter exists");
        requireTextPathSafe (*parameter, text);
    }
    return 0;
}
