#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX
#include <X11/Xlib.h>

namespace
{
// A plug-in leaves X error handling to its host, and Xlib's default handler ends the process.
// As the host here, ignore what X reports, as the framework does in its own applications: on a
// bare virtual display, without a window manager, some window properties name atoms that do
// not exist.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace
#endif

// Every test runs with the framework's message manager initialised, as a host would have it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
#if JUCE_LINUX
    XSetErrorHandler (ignoreXError);
#endif
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
