/*
 * Checks the VST3 preset bank by hosting the built bundle the way a host would. The fixture loads
 * the bundle through the framework's VST3 format and creates one instance per test, inside a
 * scoped home folder. One test checks that each factory preset has a .vstpreset file with the
 * expected header and identifier. Another loads files into the hosted instance and compares every
 * parameter with an in-process processor that loaded the matching factory preset. A third alters
 * the identifier and expects the load to be refused. When the build lacks the bundle and preset
 * folder definitions, only a skipped test is compiled.
 */
#include "helpers/GuiTestHelpers.h"
#include "helpers/ScopedHome.h"
#include "tap/TapDelayProcessor.h"
#include "vesk/presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#if defined(WENDREL_VST3_BUNDLE) && defined(WENDREL_VST3_PRESET_DIR)

namespace
{
// Both folders are fixed at build time: the factory folder holds .tappreset files in subfolders,
// and the preset folder holds the flat .vstpreset bank.
const juce::File presetFolder (WENDREL_VST3_PRESET_DIR);
const juce::File factoryFolder (WENDREL_FACTORY_PRESET_DIR);

/** Sets a hosted VST3 plug-in's state from a .vstpreset file's bytes, as a host does, through
    the framework's hosting classes (the SDK's own preset-file reader).
*/
bool loadPresetFile (juce::AudioPluginInstance& instance, const juce::MemoryBlock& data)
{
    // Visitors are how the framework exposes the format-specific client. If the instance is not a
    // VST3 plug-in, this override is not reached and loaded stays false.
    struct Loader : juce::ExtensionsVisitor
    {
        explicit Loader (const juce::MemoryBlock& bytes)
            : presetData (bytes)
        {
        }

        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (presetData); }

        // Refers to the caller's block, which outlives the loader because both live only for one
        // loadPresetFile call.
        const juce::MemoryBlock& presetData;
        bool loaded = false;
    };

    Loader loader (data);
    instance.getExtensions (loader);
    return loader.loaded;
}

/** Every parameter of a processor by name, as plain values. */
std::map<juce::String, float> valuesByName (juce::AudioProcessor& processor)
{
    std::map<juce::String, float> values;
    // Asking for up to 1024 characters keeps long names whole. getValue gives the normalised 0 to
    // 1 value, so both sides are compared on that scale.
    for (auto* p : processor.getParameters())
        values[p->getName (1024)] = p->getValue();
    return values;
}

class Vst3Presets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        formats.addFormat (new juce::VST3PluginFormat());
        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, WENDREL_VST3_BUNDLE);
        // A fatal assertion in SetUp skips the test body, so no test runs without an instance.
        ASSERT_EQ (found.size(), 1);

        juce::String error;
        // The instance is prepared for 48 kHz and 512-sample blocks, and error receives the reason
        // if creation fails.
        instance = formats.createPluginInstance (*found[0], 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    testing_helpers::ScopedHome home;
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (Vst3Presets, TheBankIsOneFilePerFactoryPresetSideBySide)
{
    const auto files = presetFolder.findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    // The bank is searched without recursion, while the factory presets below are searched in
    // subfolders, so every factory name must map to one flat file name.
    EXPECT_EQ (files.size(), 14);

    for (const auto& factory : factoryFolder.findChildFiles (juce::File::findFiles, true, "*.tappreset"))
    {
        // Only the file name is kept: "Echoes/Slapback.tappreset" is looked up as
        // "Slapback.vstpreset".
        const auto file = presetFolder.getChildFile (factory.getFileNameWithoutExtension() + ".vstpreset");
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
        // A VST3 preset header is 48 bytes (a 4-byte tag, a 4-byte version, a 32-character class
        // identifier and an 8-byte offset to the chunk list), so a file must hold more than that.
        ASSERT_GT (data.getSize(), 48u);
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), 4), "VST3");
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (data.getData()) + 8, 32),
                   "ABCDEF019182FAEB516E74725764726C");
    }
}

TEST_F (Vst3Presets, APresetFileLoadsWhatTheBarLoads)
{
    // Each name keeps its factory subfolder. The bank file is named by the part after the slash,
    // so "Ambient/Feedback Cloud" becomes "Feedback Cloud.vstpreset".
    for (const auto* preset : { "Echoes/Slapback", "Ambient/Feedback Cloud", "Space/Rising Spiral" })
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (
            presetFolder.getChildFile (juce::String (preset).fromFirstOccurrenceOf ("/", false, false) + ".vstpreset")
                .loadFileAsData (data));
        ASSERT_TRUE (loadPresetFile (*instance, data)) << preset;
        // Pending messages run before the parameters are read, as they would on a host's message
        // thread.
        test::runMessageLoop();

        tap::TapDelayProcessor bar;
        ASSERT_TRUE (
            bar.getPresetManager().loadPresetFile (factoryFolder.getChildFile (juce::String (preset) + ".tappreset")));
        const auto expected = valuesByName (bar);
        const auto hosted = valuesByName (*instance);

        // Reports stop after six differing parameters, so a wholesale mismatch does not flood the
        // log. An early break also leaves compared below 1616, which fails the count check.
        int compared = 0, differing = 0;
        for (const auto& [name, value] : expected)
        {
            const auto found = hosted.find (name);
            ASSERT_NE (found, hosted.end()) << name;
            ++compared;
            if (std::abs (found->second - value) > 1.0e-6f)
                ADD_FAILURE() << preset << ": " << name << " is " << found->second << ", the bar gives " << value
                              << (++differing > 5 ? " (more differ)" : "");
            if (differing > 5)
                break;
        }
        EXPECT_EQ (compared, 1616) << preset;
    }
}

TEST_F (Vst3Presets, AFileForAnotherPlugInIsRefused)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (presetFolder.getChildFile ("Slapback.vstpreset").loadFileAsData (data));
    // Index 39 is the last of the 32 identifier characters checked above. Changing it gives a file
    // whose class identifier no longer matches the hosted plug-in, and the SDK's reader must then
    // report failure.
    static_cast<char*> (data.getData())[8 + 31] = 'D'; // the plug-in code's last digit
    EXPECT_FALSE (loadPresetFile (*instance, data));
}
} // namespace

#else

TEST (Vst3Presets, NeedTheVst3Target)
{
    GTEST_SKIP() << "built without the VST3 plug-in target";
}

#endif
