#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vesk
{
/** A preset file's XML, or null when the file does not hold a readable document.

    The framework's XML reader (JUCE 7) loops for ever on a processing instruction followed by
    text inside an element, so a damaged preset could hang the host. A preset holds no
    processing instruction but the XML declaration at its start; a file with any other one
    is taken as unreadable before the reader sees it.
*/
std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::File& file);

/** The same for a preset document's text. */
std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::String& text);
} // namespace vesk
