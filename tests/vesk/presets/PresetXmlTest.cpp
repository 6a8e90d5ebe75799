#include "vesk/presets/PresetXml.h"

#include <gtest/gtest.h>

namespace
{
struct XmlCase
{
    const char* name;
    const char* text;
    bool readable;
};

class PresetXml : public ::testing::TestWithParam<XmlCase>
{
};

// The framework's reader would loop for ever on the refused ones.
TEST_P (PresetXml, ReadsDocumentsAndRefusesStrayProcessingInstructions)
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
        XmlCase{ "no markup", "just text", false }),
    [] (const auto& testCase)
    { return juce::String (testCase.param.name).replaceCharacters (" ", "_").toStdString(); });
} // namespace
