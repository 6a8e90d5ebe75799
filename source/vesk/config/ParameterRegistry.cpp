/*
 * Builds a Registry of controls from a processor's parameters. It walks them once in order and
 * writes each default as text.
 */
#include "vesk/config/ParameterRegistry.h"

#include <charconv>

namespace vesk::config
{
namespace
{
    std::string shortestText (float value)
    {
        char text[32];
        // to_chars without a format gives the shortest text that reads back as the same float, and
        // 32 characters hold any float.
        const auto result = std::to_chars (text, text + sizeof (text), value);
        return std::string (text, result.ptr);
    }
} // namespace

Registry makeParameterRegistry (const juce::AudioProcessor& processor)
{
    Registry registry;

    for (auto* parameter : processor.getParameters())
    {
        // Parameters that are not ranged get no entry.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
            registry.add (makeControl (ranged->getParameterID().toStdString(),
                                       ranged->getName (256).toStdString(),
                                       "Parameters",
                                       {},
                                       shortestText (defaultValue)));
        }
    }

    return registry;
}
} // namespace vesk::config
