// Writes the state fuzzer's seeds: real saved states (fresh, and after a few factory presets)
// and small hand-made trees, so that the fuzzer starts from what hosts actually store.
//   fuzz_make_state_seeds <factory preset folder> <output folder>

#include "FuzzSupport.h"

#include <iostream>

namespace
{
void write (const juce::File& folder, const juce::String& name, const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    folder.getChildFile (name).replaceWithData (stream.getData(), stream.getDataSize());
}

juce::ValueTree parameters (const char* type, std::initializer_list<std::pair<const char*, double>> values)
{
    juce::ValueTree tree (type);
    for (const auto& [id, value] : values)
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    return tree;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: fuzz_make_state_seeds <factory preset folder> <output folder>\n";
        return 2;
    }
    fuzz::initialiseFramework();
    const juce::File presets (juce::String::fromUTF8 (argv[1]));
    const juce::File folder (juce::String::fromUTF8 (argv[2]));
    folder.createDirectory();

    tap::TapDelayProcessor processor;
    write (folder, "fresh", processor.getTreeState().copyState());
    for (const auto* name : { "Echoes/Slapback", "Space/Rising Spiral", "Ambient/Feedback Cloud" })
    {
        processor.getPresetManager().loadPresetFile (presets.getChildFile (juce::String (name) + ".tappreset"));
        write (folder, juce::String (name).replaceCharacters ("/ ", "--"), processor.getTreeState().copyState());
    }
    write (folder,
           "partial",
           parameters ("Wendrel", { { "Tap-A-X", 0.5 }, { "Tap-B-Input-0", -6.0 }, { "Tap-C-Active", 0.0 } }));
    write (folder, "foreign-root", parameters ("Other", { { "Tap-P-Time-from-A", 250.0 } }));
    return 0;
}
