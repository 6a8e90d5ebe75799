// Arbitrary bytes handed over as a saved state, as a host restoring a damaged session would:
// the restore must not crash, every parameter stays in range and the sound stays finite.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzz::sharedProcessor();
    processor.setStateInformation (data, static_cast<int> (size));
    fuzz::requireParametersInRange (processor);
    fuzz::requireFiniteProcessing (processor);

    // Whatever was accepted must save again and read back as a tree.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    fuzz::require (juce::ValueTree::readFromData (saved.getData(), saved.getSize()).isValid(),
                   "an accepted state saves as a readable tree");
    return 0;
}
