#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vesk
{
/** Fills a menu from a folder node of a PresetManager's preset list: subfolders as submenus,
    presets as items with id = preset id + 1 (menu ids start at 1: 0 means "no item").
*/
void addPresetsToMenu (juce::PopupMenu& menu, const juce::ValueTree& folder);
} // namespace vesk
