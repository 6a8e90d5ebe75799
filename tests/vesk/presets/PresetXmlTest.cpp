#include "vesk/presets/PresetXml.h"
#include "helpers/ParamNames.h"

#include <gtest/gtest.h>

namespace
{
struct XmlCase
{
    const char* name;
    const char* text;
    bool readable;
};

void PrintTo (const XmlCase& c, std::ostream* os)
{
    *os << c.name << (c.readable ? " (readable)" : " (refused)");
}

class PresetXml : public ::testing::TestWithParam<XmlCase>
{
};

// The framework's reader would loop for ever, recurse without bound or expand entities without
// bound on the refused ones; the rest are what presets and hand-edited presets hold.
TEST_P (PresetXml, ReadsDocumentsAndRefusesWhatTheReaderCannotSurvive)
{
    EXPECT_EQ (vesk::parsePresetXml (juce::String (GetParam().text)) != nullptr, GetParam().readable);
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    PresetXml,
    ::testing::Values (
        XmlCase{ "declared",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Wendrel><PARAM id=\"Tap-A-X\" value=\"0.5\"/></Wendrel>",
                 true },
        XmlCase{ "undeclared", "  <Wendrel><PARAM id=\"Tap-A-X\" value=\"0.5\"/></Wendrel>", true },
        XmlCase{ "instruction then text in an element", "<Wendrel><?pi x?>text</Wendrel>", false },
        XmlCase{
            "second declaration inside a value",
            "<?xml version=\"1.0\"?>\n<Wendrel>\n  <PARAM id=\"Tap-B-Input-0\" value=\"-<?xml version=\"1.0\"?>gg9.0\"/>\n</Wendrel>",
            false },
        XmlCase{ "unterminated declaration", "<?xml version=\"1.0\"", false },
        XmlCase{ "no markup", "just text", false },
        XmlCase{ "instruction inside a comment",
                 "<Wendrel><!-- see <?pi x?> -->\n<PARAM id=\"a\" value=\"1\"/></Wendrel>",
                 true },
        XmlCase{ "instruction in a value", "<Wendrel><PARAM id=\"a\" value=\"<?x?>\"/></Wendrel>", true },
        XmlCase{ "instruction then an element", "<Wendrel><?pi x?>\n  <PARAM id=\"a\" value=\"1\"/></Wendrel>", true },
        XmlCase{ "instruction then a comment then text", "<Wendrel><?pi?><!-- c --> text</Wendrel>", false },
        XmlCase{ "instruction before the root", "<?xml version=\"1.0\"?><?style x?><!-- c --><Wendrel/>", true },
        XmlCase{ "character data and entities", "<Wendrel a=\"&amp;&#65;\"><![CDATA[<?x?>]]>&lt;</Wendrel>", true },
        XmlCase{ "document type", "<!DOCTYPE W [<!ENTITY a \"aaaa\">]><Wendrel>&a;</Wendrel>", false },
        XmlCase{ "unterminated comment", "<Wendrel><!-- </Wendrel>", false },
        XmlCase{ "element that never ends", "<Wendrel><PARAM id=\"a\"/>", false },
        XmlCase{ "every reference the reader expands in place",
                 "<Wendrel a=\"&AMP;&quot;&apos;&Lt;&gt;&#13;&#x10FFFF;&#X41;&#000000000065;\">&amp;&#10;</Wendrel>",
                 true },
        XmlCase{ "a bare ampersand in a value", "<Wendrel a=\"Bass & Drums\"/>", false },
        XmlCase{ "an unknown entity in text", "<Wendrel>&nbsp;</Wendrel>", false },
        XmlCase{ "a character number without digits", "<Wendrel a=\"&#;\"/>", false },
        XmlCase{ "a hex character number without digits", "<Wendrel a=\"&#x;\"/>", false },
        XmlCase{ "character zero", "<Wendrel a=\"&#0;\"/>", false },
        XmlCase{ "a surrogate half", "<Wendrel a=\"&#xD800;\"/>", false },
        XmlCase{ "a character beyond the last one", "<Wendrel a=\"&#1114112;\"/>", false },
        XmlCase{ "thirteen decimal digits", "<Wendrel a=\"&#0000000000065;\"/>", false },
        XmlCase{ "a character number never ended", "<Wendrel a=\"&#65\"/>", false },
        XmlCase{ "names of every character the reader takes", "<Wendrel Ab-9_c:d.e=\"1\"/>", true },
        XmlCase{ "a name with a character the reader stops at", "<Wendrel><PARAM i*d=\"1\"/></Wendrel>", false }),
    [] (const auto& testCase)
    { return juce::String (testCase.param.name).replaceCharacters (" ", "_").toStdString(); });
juce::String nestedDocument (int depth)
{
    juce::String text;
    text.preallocateBytes (static_cast<size_t> (depth) * 8);
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    for (int i = 0; i < depth; ++i)
        text << "</a>";
    return text;
}

// A well-formed file of 50,000 nested elements overflowed the stack of the framework's
// recursive reader: every instance crashed at its preset scan.
TEST (PresetXmlBounds, DeepNestingIsRefusedBeforeTheRecursiveReader)
{
    EXPECT_NE (vesk::parsePresetXml (nestedDocument (vesk::maxPresetDepth)), nullptr);
    EXPECT_EQ (vesk::parsePresetXml (nestedDocument (vesk::maxPresetDepth + 1)), nullptr);
    EXPECT_EQ (vesk::parsePresetXml (nestedDocument (200000)), nullptr);
}

// The reader takes an unknown entity's name up to the next ';' anywhere in the document: here
// the name swallows the value's closing quote, the reader resumes inside the value, leaves it at
// the quote in the comment and reads the comment's contents as 100,000 nested elements, which
// overflowed its stack behind the depth bound.
TEST (PresetXmlBounds, AnUnknownEntityCannotHideElementsFromTheDepthBound)
{
    const auto hidden = nestedDocument (100000);
    const auto text = "<Wendrel preset_name=\"&x\">;<!-- \">" + hidden + " -->\n</Wendrel>";

    EXPECT_EQ (vesk::parsePresetXml (text), nullptr);
}

// The reader steps over a malformed sequence by its lead byte: "\xff" took the quote, '/' and
// '>' after it along, so it read another document than the one the bounds were checked on.
TEST (PresetXmlText, BytesThatAreNotUtf8ReadAsQuestionMarks)
{
    const auto text = juce::String (juce::CharPointer_UTF8 ("<Wendrel a=\"\xff\" b=\"\xc9"
                                                            "cho\" c=\"\xc3\xa9\"/>"));
    const auto xml = vesk::parsePresetXml (text);

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("a"), "?");
    EXPECT_EQ (xml->getStringAttribute ("b"), "?cho");
    EXPECT_EQ (xml->getStringAttribute ("c"), juce::String::fromUTF8 ("\xc3\xa9")) << "well-formed text stays";
}

// The reader ends a name at the section sign and reads the rest of the tag as content; this
// pass once took it as part of the name.
TEST (PresetXmlText, NamesEndWhereTheReaderEndsThem)
{
    EXPECT_EQ (vesk::parsePresetXml (juce::String::fromUTF8 ("<Wendrel><PARAM i\xc2\xa7"
                                                             "d=\"1\"/></Wendrel>")),
               nullptr);
}

TEST (PresetXmlBounds, ElementsWithTooManyAttributesAreRefused)
{
    const auto withAttributes = [] (int n)
    {
        juce::String text ("<Wendrel");
        for (int i = 0; i < n; ++i)
            text << " a" << i << "=\"\"";
        return text + "/>";
    };

    EXPECT_NE (vesk::parsePresetXml (withAttributes (vesk::maxPresetAttributes)), nullptr);
    EXPECT_EQ (vesk::parsePresetXml (withAttributes (vesk::maxPresetAttributes + 1)), nullptr);
}
} // namespace
