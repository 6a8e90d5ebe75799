// The fast half of the preset target: arbitrary bytes as a preset file, read as the list reads
// it (the root element alone) and as loading reads it (the whole document), without applying
// it, thousands of inputs a second. fuzz_preset_file applies what it reads, at a few hundred.

#include "FuzzSupport.h"

#include "vesk/presets/PresetXml.h"

namespace
{
bool sameRoot (const juce::XmlElement& header, const juce::XmlElement& document)
{
    if (header.getTagName() != document.getTagName() || header.getNumAttributes() != document.getNumAttributes())
        return false;

    for (int i = 0; i < header.getNumAttributes(); ++i)
        if (header.getAttributeName (i) != document.getAttributeName (i)
            || header.getAttributeValue (i) != document.getAttributeValue (i))
            return false;

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzz::initialiseFramework();
    static const auto file = fuzz::scratchFolder().getChildFile ("Fuzzed.tappreset");
    fuzz::require (fuzz::writeScratchFile (file, data, size), "the scratch file can be written");

    const auto header = vesk::readPresetHeader (file);
    const auto document = vesk::readPresetDocument (file);

    fuzz::require ((header.xml == nullptr) != header.error.isEmpty(),
                   "a header comes with no error, or an error alone");
    fuzz::require ((document.xml == nullptr) != document.error.isEmpty(),
                   "a document comes with no error, or an error alone");

    // The inputs are far shorter than the part the header reading looks at, so a document
    // that reads has a header that reads, and both show the same root.
    if (document.xml != nullptr)
    {
        fuzz::require (header.xml != nullptr, "a readable document has a readable header");
        fuzz::require (sameRoot (*header.xml, *document.xml), "the header is the document's root element");
        fuzz::require (header.xml->getNumChildElements() == 0, "the header holds no children");
    }
    return 0;
}
