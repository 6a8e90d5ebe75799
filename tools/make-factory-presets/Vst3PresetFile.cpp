/*
 * Builds a .vstpreset byte image in memory. getComponentClassId turns the two four-character codes
 * into the 32-character ID. make writes that ID into the header, then the component state, then a
 * one-entry chunk list pointing back at that state.
 */
#include "Vst3PresetFile.h"

namespace presets
{
namespace
{
    constexpr int classIdLength = 32;
    // 4 magic + 4 version + 32 ID + 8 list offset = 48, so the state always begins at byte 48.
    constexpr juce::int64 headerSize = 4 + 4 + classIdLength + 8;

    juce::String codeInHex (const juce::String& code)
    {
        juce::String hex;
        // Each character gives two hex digits, so four give 8, and the full ID is 16 + 8 + 8 = 32
        // characters.
        for (int i = 0; i < 4; ++i)
            hex << juce::String::toHexString (static_cast<int> (code[i]) & 0xff).paddedLeft ('0', 2);
        return hex.toUpperCase();
    }
} // namespace

juce::String Vst3PresetFile::getComponentClassId (const juce::String& manufacturerCode, const juce::String& pluginCode)
{
    // The wrapper declares its component's ID as (0xABCDEF01, 0x9182FAEB, manufacturer, plug-in).
    return "ABCDEF019182FAEB" + codeInHex (manufacturerCode) + codeInHex (pluginCode);
}

juce::MemoryBlock Vst3PresetFile::make (const juce::MemoryBlock& componentState, const juce::String& classId)
{
    jassert (classId.length() == classIdLength);
    const auto stateSize = static_cast<juce::int64> (componentState.getSize());

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toRawUTF8(), classIdLength);
    out.writeInt64 (headerSize + stateSize); // where the chunk list starts
    out.write (componentState.getData(), componentState.getSize());

    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 (stateSize);

    return out.getMemoryBlock();
}
} // namespace presets
