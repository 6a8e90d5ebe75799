/*
 * Guards restored parameter values in three parts: a check of a single value, a pass that swaps
 * unusable entries for defaults, and a pass that pushes the state's held values back to the
 * parameters and the host once a state has been loaded.
 */
#include "vesk/presets/ParameterValues.h"

#include <cmath>

namespace vesk
{
namespace
{
    const juce::Identifier idProperty{ "id" };
    const juce::Identifier valueProperty{ "value" };

    // Plain decimal notation only: sign, digits with an optional fraction, optional exponent.
    bool isDecimalNumber (const juce::String& text)
    {
        auto p = text.getCharPointer();
        const auto digits = [&p]
        {
            int n = 0;
            for (; p.isDigit(); ++p)
                ++n;
            return n;
        };

        if (*p == '+' || *p == '-')
            ++p;

        auto mantissaDigits = digits();

        // A fraction may carry the only digits: ".5" and "5." each count one digit, while "."
        // counts none and is refused below.
        if (*p == '.')
        {
            ++p;
            mantissaDigits += digits();
        }

        if (mantissaDigits == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;

            if (*p == '+' || *p == '-')
                ++p;

            if (digits() == 0)
                return false;
        }

        // The whole text must be consumed: "0x10" counts one digit, stops at 'x' and is refused
        // here.
        return p.isEmpty();
    }
} // namespace

bool isUsableParameterValue (const juce::var& value)
{
    if (value.isBool())
        return true;

    if (value.isInt() || value.isInt64() || value.isDouble())
        return std::isfinite (static_cast<double> (value));

    if (value.isString())
    {
        // Trimmed first, so " 2.5 " is accepted.
        const auto text = value.toString().trim();
        // The notation does not bound the magnitude, so the parsed number must also be finite.
        return isDecimalNumber (text) && std::isfinite (text.getDoubleValue());
    }

    return false;
}

void replaceUnusableValuesWithDefaults (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
{
    for (auto child : tree)
    {
        if (!child.hasProperty (valueProperty) || isUsableParameterValue (child.getProperty (valueProperty)))
            continue;

        // The default is held normalised, so it is converted back to the parameter's own units
        // before it is stored.
        if (const auto* parameter = state.getParameter (child.getProperty (idProperty).toString()))
            child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        else
            child.removeProperty (valueProperty, nullptr);
    }
}

void writeStateValuesToParameters (juce::AudioProcessorValueTreeState& state)
{
    // Far above float rounding, far below any parameter's step.
    constexpr float roundingTolerance = 1.0e-6f;

    for (auto* parameter : state.processor.getParameters())
    {
        // Only ranged parameters have the conversions used below.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        // Compared in normalised form, the form getValue() reports.
        const auto held = ranged->convertTo0to1 (state.getRawParameterValue (ranged->paramID)->load());

        if (std::abs (ranged->getValue() - held) > roundingTolerance)
            ranged->setValueNotifyingHost (held);
    }
}
} // namespace vesk
