/*
 * Copies a configuration entry's text onto a component, decoding each field as UTF-8; a null entry
 * changes nothing or yields a fixed fallback name.
 */
#include "vesk/gui/ComponentInfo.h"

namespace vesk::config
{
void applyControlInfo (juce::Component& component, const Config* entry)
{
    if (entry == nullptr)
        return;

    // Decoded once and used for both the description and the help text.
    const auto description = juce::String::fromUTF8 (entry->description.c_str());
    component.setName (juce::String::fromUTF8 (entry->name.c_str()));
    component.setTitle (juce::String::fromUTF8 (entry->formalName.c_str()));
    component.setDescription (description);
    component.setHelpText (description);
}

juce::String getFormalName (const Config* entry)
{
    if (entry == nullptr)
        return "No Formal Name";

    return juce::String::fromUTF8 (entry->formalName.c_str());
}
} // namespace vesk::config
