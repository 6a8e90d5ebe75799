/*
 * Checks that logFault writes each message to standard error as one line between a "FAULT!|"
 * prefix and a "!" suffix, keeping UTF-8 intact. It also checks that a PresetManager with
 * product-name checking on logs a preset of another product and leaves it out of its user presets.
 */
#include "vesk/files/FaultLog.h"
#include "helpers/CerrCapture.h"

#include "vesk/presets/PresetFixture.h"

#include <iostream>
#include <sstream>

namespace
{
using testing_helpers::CerrCapture;

TEST (FaultLog, WritesOneMarkedLine)
{
    CerrCapture capture;
    vesk::logFault ("Could not write [x]");
    // The literal is split so that the hex escape \x9f ends before "e", which would otherwise be
    // read as one more hex digit.
    vesk::logFault (juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f"
                                            "e"));
    EXPECT_EQ (capture.text(),
               "FAULT!|Could not write [x]!\nFAULT!|Gr\xc3\xbc\xc3\x9f"
               "e!\n");
}

/** A manager that compares product names, as a subclass may ask for. */
class CheckingManager : public vesk::PresetManager
{
public:
    CheckingManager (tap::TapDelayProcessor& p, vesk::PresetFolders folders)
        : vesk::PresetManager (p.getTreeState(), tap::getWendrelProductInfo(), "tappreset", {}, std::move (folders))
    {
        // Set before updatePresetLists, so the first scan already compares product names.
        checkProductName = true;
        updatePresetLists (juce::dontSendNotification);
    }
};

using ProductCheck = presets_test::PresetFixture;

TEST_F (ProductCheck, ForeignProductIsReportedAndLeftOut)
{
    const auto own = presets_test::writePreset (user.getChildFile ("own.tappreset"), "Own");
    // As the expected log line shows, this preset carries the product name "Wendrell" instead of
    // "Wendrel".
    const auto other = presets_test::writePreset (user.getChildFile ("other.tappreset"), "Other", {}, "Wendrell");

    // The capture starts before the manager is built, because its constructor scans the presets
    // and logs then.
    CerrCapture capture;
    CheckingManager m (processor, { factory, user });

    EXPECT_EQ (m.getUserPresetCount(), 1);
    EXPECT_TRUE (m.findPresetNode ("preset_file_path", own.getFullPathName()).isValid());
    EXPECT_FALSE (m.findPresetNode ("preset_file_path", other.getFullPathName()).isValid());
    EXPECT_EQ (capture.text(), "FAULT!|Product name mismatch. [Wendrell] should have been [Wendrel]!\n");
}
} // namespace
