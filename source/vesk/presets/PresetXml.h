#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vesk
{
/** Reading preset files so that no file can crash, hang or exhaust the plug-in.

    The framework's XML reader recurses once per nesting level (tens of thousands of levels
    overflow the stack), loops for ever on a processing instruction followed by text inside an
    element, and believes whatever a file holds. So a preset file is read only when it is a
    regular file of at most maxPresetFileBytes, and its text reaches the reader only after one
    non-recursive pass has found it well-formed within these bounds: at most maxPresetDepth
    levels, at most maxPresetAttributes attributes on an element, no document type
    declaration, no processing instruction in an element's content that is followed by text,
    and no entity reference but those the reader expands in place (the five named ones and
    character numbers of characters UTF-8 can hold; for any other it takes the text up to the
    next ';', markup included, as the entity's name). A preset written by this product is two
    levels deep with at most three attributes, and uses no other references. Bytes that are not
    well-formed UTF-8 read as '?' (see Utf8Text.h), before the check and the reader see them.
*/
constexpr juce::int64 maxPresetFileBytes = juce::int64{ 4 } * 1024 * 1024;
constexpr int maxPresetHeaderBytes = 64 * 1024;
constexpr int maxPresetDepth = 32;
constexpr int maxPresetAttributes = 256;

/** What reading a preset file gave: the document (or its root element alone), or why not. */
struct PresetDocument
{
    std::unique_ptr<juce::XmlElement> xml;
    /** Empty when xml is set; otherwise what is wrong with the file, for a fault line. */
    juce::String error;
};

/** The whole preset document of a file. */
PresetDocument readPresetDocument (const juce::File& file);

/** Only the root element with its attributes and no children, read from the file's first
    maxPresetHeaderBytes: what a preset list needs, at a fraction of the cost of the whole.
*/
PresetDocument readPresetHeader (const juce::File& file);

/** A preset file's XML, or null when the file does not hold a readable document. */
std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::File& file);

/** The same for a preset document's text. */
std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::String& text);
} // namespace vesk
