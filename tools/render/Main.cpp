#include "render/CommandLine.h"
#include "render/InterruptCleanup.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

int main (int argc, char** argv)
{
    // The processor's value tree state needs the framework's message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    tap::render::installInterruptCleanup();

    return tap::render::runCommandLine (argc, argv, std::cout, std::cerr, isatty (STDERR_FILENO) != 0);
}
