#include "vesk/presets/PresetXml.h"

#include "vesk/files/RegularFile.h"
#include "vesk/files/Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace vesk
{
namespace
{
    /** One pass over a document's UTF-8 text that finds whether the framework's reader can be
        given it: a strict, non-recursive reading of the subset of XML that preset files use.
        The text is well-formed UTF-8, so markup (ASCII) is never part of a multi-byte
        character and bytes are enough, except in names, which follow the reader's rule.
    */
    class StructureCheck
    {
    public:
        enum class Extent
        {
            wholeDocument,
            rootStartTag
        };

        StructureCheck (const char* text, size_t size)
            : p (text)
            , end (text + size)
        {
        }

        /** Empty when the text may be parsed; otherwise what is wrong. With rootStartTag the
            pass stops after the root's start tag, whose end is then getStopPosition().
        */
        juce::String check (Extent extent)
        {
            if (!skipProlog())
                return problem;

            for (;;)
            {
                if (!readStartTag())
                    return problem;

                if (depth == 0 || extent == Extent::rootStartTag)
                    return {};

                if (!readContentUpToNextTag())
                    return problem;

                if (depth == 0)
                    return {};
            }
        }

        const char* getStopPosition() const noexcept { return p; }

    private:
        bool fail (const char* what)
        {
            problem = what;
            return false;
        }

        bool startsWith (const char* s) const noexcept
        {
            const auto n = std::strlen (s);
            return static_cast<size_t> (end - p) >= n && std::memcmp (p, s, n) == 0;
        }

        bool skipPast (const char* terminator)
        {
            const auto n = std::strlen (terminator);

            for (auto q = p; static_cast<size_t> (end - q) >= n; ++q)
            {
                if (std::memcmp (q, terminator, n) == 0)
                {
                    p = q + n;
                    return true;
                }
            }

            return false;
        }

        static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        /** The length in bytes of the name character at q, or 0 when none starts there. The
            reader's own rule: ASCII letters, digits and "_-:.", and beyond U+009F whatever the
            process's locale calls a letter or digit. Were this pass to take more as a name,
            the reader would stop inside a tag where it did not, and read the rest as content.
        */
        size_t nameCharLength (const char* q) const noexcept
        {
            if (q >= end)
                return 0;

            const auto byte = static_cast<unsigned char> (*q);

            if (byte < 0x80)
            {
                const auto letter = byte | 0x20;
                const auto isAlphanumeric = (byte >= '0' && byte <= '9') || (letter >= 'a' && letter <= 'z');
                return isAlphanumeric || (byte != 0 && std::strchr ("_-:.", byte) != nullptr) ? 1 : 0;
            }

            // The text is well-formed UTF-8 (textOf), so the character lies within it.
            const auto c = juce::CharPointer_UTF8 (q).getAndAdvance();
            return c >= 0xa0 && juce::CharacterFunctions::isLetterOrDigit (c)
                ? juce::CharPointer_UTF8::getBytesRequiredFor (c)
                : 0;
        }

        // Whitespace, comments and processing instructions, as the reader skips them between
        // tokens.
        bool skipSpaceAndMarkup()
        {
            for (;;)
            {
                while (p < end && isSpace (*p))
                    ++p;

                if (startsWith ("<!--"))
                {
                    p += 4;
                    if (!skipPast ("-->"))
                        return fail ("an unterminated comment");
                }
                else if (startsWith ("<?"))
                {
                    p += 2;
                    if (!skipPast ("?>"))
                        return fail ("an unterminated processing instruction");
                }
                else
                {
                    return true;
                }
            }
        }

        bool skipProlog()
        {
            if (!skipSpaceAndMarkup())
                return false;

            // Entities a document type declares expand without bound; no preset has one.
            if (startsWith ("<!"))
                return fail ("a document type declaration");

            if (p >= end || *p != '<' || nameCharLength (p + 1) == 0)
                return fail ("no root element");

            return true;
        }

        bool readName()
        {
            const auto start = p;
            while (const auto n = nameCharLength (p))
                p += n;
            return p != start;
        }

        bool readStartTag()
        {
            ++p; // '<'
            if (!readName())
                return fail ("an element without a name");

            for (int attributes = 0;; ++attributes)
            {
                if (!skipSpaceAndMarkup())
                    return false;

                if (startsWith ("/>"))
                {
                    p += 2;
                    return true;
                }

                if (startsWith (">"))
                {
                    ++p;
                    if (++depth > maxPresetDepth)
                        return fail ("elements nested too deeply");
                    return true;
                }

                if (attributes >= maxPresetAttributes)
                    return fail ("an element with too many attributes");

                if (!readAttribute())
                    return false;
            }
        }

        bool readAttribute()
        {
            if (!readName())
                return fail ("an unexpected character in a tag");

            if (!skipSpaceAndMarkup())
                return false;

            if (p >= end || *p != '=')
                return fail ("an attribute without a value");

            ++p;
            if (!skipSpaceAndMarkup())
                return false;

            if (p >= end || (*p != '"' && *p != '\''))
                return fail ("an attribute value without quotes");

            const auto quote = *p++;

            for (; p < end && *p != quote; ++p)
                if (*p == '&' && !readEntityReference())
                    return false;

            if (p >= end)
                return fail ("an unterminated attribute value");

            ++p;
            return true;
        }

        // The reader expands an unknown entity by taking everything up to the next ';' in the
        // document as its name, quotes and markup included, and then reads on in a different
        // place than this pass: only the references it expands in place may pass. p is at the
        // '&'; on success it is at the ';'.
        bool readEntityReference()
        {
            ++p;

            for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto n = std::strlen (name);
                if (static_cast<size_t> (end - p) >= n && juce::String (p, n).equalsIgnoreCase (name))
                {
                    p += n - 1;
                    return true;
                }
            }

            return readCharacterReference() || fail ("an entity reference the reader would misread");
        }

        // "#" and 1 to 12 decimal digits, or "#x" and 1 to 8 hex digits, then ';', naming a
        // character that UTF-8 can hold (a surrogate half or a number beyond U+10FFFF would
        // leave malformed text behind).
        bool readCharacterReference()
        {
            if (p >= end || *p != '#')
                return false;

            ++p;
            const auto hex = p < end && (*p == 'x' || *p == 'X');
            if (hex)
                ++p;

            const auto maxDigits = hex ? 8 : 12;
            std::int64_t code = 0;
            int digits = 0;

            for (; p < end && *p != ';'; ++p, ++digits)
            {
                const auto value = hex ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (*p))
                                       : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
                if (value < 0 || digits >= maxDigits)
                    return false;

                code = code * (hex ? 16 : 10) + value;
            }

            return p < end && digits > 0 && code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
        }

        // Reads text, comments, character data, processing instructions and end tags until
        // the next start tag (at which it stops) or until the root element ends.
        bool readContentUpToNextTag()
        {
            while (depth > 0)
            {
                for (; p < end && *p != '<'; ++p)
                    if (*p == '&' && !readEntityReference())
                        return false;

                if (p >= end)
                    return fail ("an element that never ends");

                if (startsWith ("<!--"))
                {
                    p += 4;
                    if (!skipPast ("-->"))
                        return fail ("an unterminated comment");
                }
                else if (startsWith ("<![CDATA["))
                {
                    p += 9;
                    if (!skipPast ("]]>"))
                        return fail ("unterminated character data");
                }
                else if (startsWith ("<?"))
                {
                    if (!readInstructionInContent())
                        return false;
                }
                else if (startsWith ("</"))
                {
                    if (!skipPast (">"))
                        return fail ("an unterminated end tag");
                    --depth;
                }
                else if (nameCharLength (p + 1) > 0)
                {
                    return true;
                }
                else
                {
                    return fail ("a stray '<'");
                }
            }

            return true;
        }

        // The reader skips an instruction in content as it skips whitespace, then rewinds to
        // read text: if text follows, it rewinds onto the instruction again, for ever.
        bool readInstructionInContent()
        {
            if (!skipSpaceAndMarkup())
                return false;

            if (p < end && *p != '<')
                return fail ("a processing instruction followed by text inside an element");

            return true;
        }

        const char* p;
        const char* const end;
        int depth = 0;
        juce::String problem;
    };

    // Mended first: the reader steps over malformed sequences blindly, and would then read
    // markup other than what the check saw.
    juce::String textOf (const juce::MemoryBlock& data)
    {
        return withMalformedUtf8Replaced (
            juce::String::createStringFromData (data.getData(), static_cast<int> (data.getSize())));
    }

    PresetDocument parseChecked (const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        StructureCheck check (utf8, std::strlen (utf8));

        if (const auto problem = check.check (StructureCheck::Extent::wholeDocument); problem.isNotEmpty())
            return { nullptr, "holds " + problem };

        if (auto xml = juce::parseXML (text))
            return { std::move (xml), {} };

        return { nullptr, "is not a readable XML document" };
    }

    juce::String describe (const juce::File& file, const juce::String& what)
    {
        return "Preset file [" + file.getFullPathName() + "] " + what;
    }
} // namespace

//==============================================================================================
PresetDocument readPresetDocument (const juce::File& file)
{
    juce::MemoryBlock data;
    juce::String error;

    if (!readRegularFile (file, maxPresetFileBytes, data, error))
        return { nullptr, describe (file, error) };

    auto document = parseChecked (textOf (data));
    if (document.xml == nullptr)
        document.error = describe (file, document.error);

    return document;
}

PresetDocument readPresetHeader (const juce::File& file)
{
    juce::MemoryBlock data;
    juce::String error;

    if (!readRegularFile (file, maxPresetFileBytes, data, error, maxPresetHeaderBytes))
        return { nullptr, describe (file, error) };

    // A multi-byte character cut at the end of the prefix lies past the root's start tag.
    const auto text = textOf (data);
    const auto* utf8 = text.toRawUTF8();
    StructureCheck check (utf8, std::strlen (utf8));

    if (const auto problem = check.check (StructureCheck::Extent::rootStartTag); problem.isNotEmpty())
        return { nullptr, describe (file, "holds " + problem) };

    const auto header = juce::String::fromUTF8 (utf8, static_cast<int> (check.getStopPosition() - utf8));
    juce::XmlDocument document (header);

    if (auto xml = document.getDocumentElement (true))
        return { std::move (xml), {} };

    return { nullptr, describe (file, "is not a readable XML document") };
}

std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::File& file)
{
    return readPresetDocument (file).xml;
}

std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::String& text)
{
    return parseChecked (withMalformedUtf8Replaced (text)).xml;
}
} // namespace vesk
