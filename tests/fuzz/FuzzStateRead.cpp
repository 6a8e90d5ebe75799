// The fast half of the state target: arbitrary bytes through the reading a restore does before
// it hands a tree to the value tree state (the bounds walk that mends texts, the framework's
// reader and the cleaning of unusable values), thousands of inputs a second. fuzz_state runs
// the whole restore, at a few dozen a second.

#include "FuzzSupport.h"

#include "tap/StateBlockCheck.h"
#include "vesk/presets/ParameterValues.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto& state = fuzz::sharedProcessor().getTreeState();

    auto tree = tap::readStateBlock (data, size);
    if (!tree.isValid())
        return 0;

    vesk::replaceUnusableValuesWithDefaults (tree, state);

    for (const auto& entry : tree)
        if (entry.hasProperty ("value"))
            fuzz::require (vesk::isUsableParameterValue (entry.getProperty ("value")),
                           "every value left after cleaning is a finite number");
    return 0;
}
