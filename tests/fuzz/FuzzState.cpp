// Arbitrary bytes handed over as a saved state, as a host restoring a damaged session would:
// the restore must not crash, every parameter stays in range, the sound stays finite and the
// state saves again as a readable tree.
//
// A refused state leaves the state tree in place and costs only its reading. After an accepted
// one the parameters go back to their known values, so that every input starts alike.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzz::sharedProcessor();
    const auto before = processor.getTreeState().state;
    processor.setStateInformation (data, static_cast<int> (size));

    if (processor.getTreeState().state == before)
        return 0;

    fuzz::requireParametersInRange (processor);
    fuzz::requireFiniteProcessing (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    fuzz::require (juce::ValueTree::readFromData (saved.getData(), saved.getSize()).isValid(),
                   "an accepted state saves as a readable tree");

    fuzz::restoreKnownValues();
    return 0;
}
