// What an LV2 host reads of the built bundle before it loads any code: the Turtle files.

#include "tap/TapDelayProcessor.h"
#include "vesk/presets/PresetManager.h"

#include <gtest/gtest.h>

#if defined(WENDREL_LV2_BUNDLE)

namespace
{
juce::String readPluginTurtle()
{
    return juce::File (WENDREL_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
}

/** The quoted value of `property` in the port block whose symbol is `symbol`, or "" if none. */
juce::String portProperty (const juce::String& turtle, const juce::String& symbol, const juce::String& property)
{
    const auto at = turtle.indexOf ("lv2:symbol \"" + symbol + "\" ;");
    if (at < 0)
        return {};

    const auto blockEnd = turtle.indexOf (at, "]");
    const auto valueAt = turtle.indexOf (at, property + " \"");
    if (valueAt < 0 || (blockEnd >= 0 && valueAt > blockEnd))
        return {};

    return turtle.substring (valueAt + property.length() + 2).upToFirstOccurrenceOf ("\"", false, false);
}

TEST (Lv2Turtle, NamesEachOutputPortAfterItsSpeakerInTheBusOrder)
{
    const auto turtle = readPluginTurtle();
    ASSERT_TRUE (turtle.isNotEmpty());

    tap::TapDelayProcessor processor; // the LV2 build has only the default buses
    const auto layout = processor.getChannelLayoutOfBus (false, 0);
    ASSERT_EQ (layout.size(), 12);

    for (int i = 0; i < layout.size(); ++i)
    {
        const auto symbol = "audio_out_" + juce::String (i + 1);
        EXPECT_EQ (portProperty (turtle, symbol, "lv2:name"),
                   juce::AudioChannelSet::getChannelTypeName (layout.getTypeOfChannel (i)))
            << symbol;
    }

    EXPECT_EQ (portProperty (turtle, "audio_out_13", "lv2:name"), "");
}

TEST (Lv2Turtle, GivesTheMaintainerAMailAddress)
{
    const auto turtle = readPluginTurtle();
    ASSERT_TRUE (turtle.isNotEmpty());

    // An empty or relative IRI would resolve against the bundle's own location.
    EXPECT_TRUE (turtle.contains ("foaf:mbox <mailto:support@quentara.audio> ;"));
    EXPECT_FALSE (turtle.contains ("foaf:mbox <>"));
}

/** The text between `from` and the next `to` after `at`, or "" when either is missing. */
juce::String between (const juce::String& text, int at, const juce::String& from, const juce::String& to)
{
    const auto start = text.indexOf (at, from);
    if (at < 0 || start < 0)
        return {};

    const auto end = text.indexOf (start + from.length(), to);
    return end < 0 ? juce::String() : text.substring (start + from.length(), end);
}

TEST (Lv2Turtle, EveryFactoryPresetHoldsTheStateTheBarLoads)
{
    const juce::File bundle (WENDREL_LV2_BUNDLE);
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto presets = bundle.getChildFile ("presets.ttl").loadFileAsString();
    ASSERT_TRUE (presets.isNotEmpty());

    // The framework's nameless preset for the one program is gone; the bank is listed instead.
    EXPECT_FALSE (manifest.contains (":preset1>"));
    EXPECT_FALSE (manifest.contains ("rdfs:label \"\""));

    const auto files =
        juce::File (WENDREL_FACTORY_PRESET_DIR).findChildFiles (juce::File::findFiles, true, "*.tappreset");
    ASSERT_EQ (files.size(), 14);
    int listed = 0;
    for (auto at = manifest.indexOf ("a pset:Preset"); at >= 0; at = manifest.indexOf (at + 1, "a pset:Preset"))
        ++listed;
    EXPECT_EQ (listed, 14);

    for (const auto& file : files)
    {
        const auto bank = file.getParentDirectory().getFileName();
        const auto name = file.getFileNameWithoutExtension();
        const auto at = presets.indexOf ("rdfs:label \"" + name + "\" ;");
        ASSERT_GE (at, 0) << name;
        EXPECT_TRUE (manifest.contains ("rdfs:label \"" + name + "\" ;")) << name;
        EXPECT_EQ (between (presets, at, "pset:bank <", ">"),
                   juce::String (WENDREL_LV2_URI) + "#bank-" + bank.toLowerCase())
            << name;

        juce::MemoryBlock stored;
        ASSERT_TRUE (stored.fromBase64Encoding (between (presets, at, ":StateString> \"", "\""))) << name;

        tap::TapDelayProcessor processor;
        ASSERT_TRUE (processor.getPresetManager().loadPresetFile (file)) << name;
        juce::MemoryBlock loadedByTheBar;
        processor.getStateInformation (loadedByTheBar);
        EXPECT_TRUE (stored == loadedByTheBar) << name;
    }
}
} // namespace

#else

TEST (Lv2Turtle, NeedsTheLv2Target)
{
    GTEST_SKIP() << "built without the LV2 plug-in target";
}

#endif
