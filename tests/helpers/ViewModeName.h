#pragma once

#include "vesk/scene/SceneEditor.h"

namespace test
{
/** A view mode as the buttons name it, for the names of parameterised cases. */
inline const char* viewModeName (vesk::SceneEditor::ViewMode mode)
{
    switch (mode)
    {
        case vesk::SceneEditor::Orbit: return "Orbit";
        case vesk::SceneEditor::Top: return "Top";
        case vesk::SceneEditor::Side: return "Side";
        case vesk::SceneEditor::Rear: return "Rear";
    }
    return "unknown";
}
} // namespace test
