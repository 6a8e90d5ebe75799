// What an LV2 host reads of the built bundle before it loads any code: the Turtle files.

#include "tap/TapDelayProcessor.h"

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
} // namespace

#else

TEST (Lv2Turtle, NeedsTheLv2Target)
{
    GTEST_SKIP() << "built without the LV2 plug-in target";
}

#endif
