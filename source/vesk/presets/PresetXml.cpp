#include "vesk/presets/PresetXml.h"

namespace vesk
{
namespace
{
    bool hasProcessingInstructionAfterTheDeclaration (const juce::String& text)
    {
        const auto start = text.indexOfChar ('<');
        if (start < 0)
            return false; // no markup at all: the reader refuses it by itself

        auto from = start;
        if (text.substring (start, start + 2) == "<?")
        {
            from = text.indexOf (start, "?>");
            if (from < 0)
                return true;
        }

        return text.indexOf (from, "<?") >= 0;
    }
} // namespace

std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::File& file)
{
    return parsePresetXml (file.loadFileAsString());
}

std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::String& text)
{
    if (hasProcessingInstructionAfterTheDeclaration (text))
        return nullptr;

    return juce::parseXML (text);
}
} // namespace vesk
