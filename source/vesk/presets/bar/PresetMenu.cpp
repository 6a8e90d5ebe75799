/*
 * Walks one folder node of the preset tree recursively and turns it into popup-menu entries.
 * Children that carry a folder name become submenus, and preset_data children with a non-negative
 * id become items.
 */
#include "vesk/presets/bar/PresetMenu.h"

namespace vesk
{
namespace
{
    const juce::Identifier presetData{ "preset_data" };
    const juce::Identifier folderName{ "preset_folder_name" };
    const juce::Identifier presetName{ "preset_name" };
    const juce::Identifier presetId{ "preset_id" };
} // namespace

void addPresetsToMenu (juce::PopupMenu& menu, const juce::ValueTree& folder)
{
    for (const auto& child : folder)
    {
        if (child.hasProperty (folderName))
        {
            juce::PopupMenu subMenu;
            addPresetsToMenu (subMenu, child);
            menu.addSubMenu (child.getProperty (folderName, "User").toString(), subMenu, true);
        }
        else if (child.hasType (presetData))
        {
            // A preset without an id reads as -1 and is left out. Id 0 becomes menu item 1,
            // because 0 means no item.
            const auto id = static_cast<int> (child.getProperty (presetId, -1));

            if (id >= 0)
                menu.addItem (id + 1, child.getProperty (presetName, "No Name").toString(), true, false);
        }
    }
}
} // namespace vesk
