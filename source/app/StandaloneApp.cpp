/*
 * Runs the Standalone application around one StandaloneWindow. The constructor points the
 * properties store at a ".settings" file named after the product, and initialise builds the window
 * on its user settings. shutdown destroys the window before saving, so whatever the window writes
 * while it is destroyed still reaches the file.
 */
#include "app/StandaloneApp.h"

#include "tap/WendrelProduct.h"

namespace tap
{
StandaloneApp::StandaloneApp()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getWendrelProductInfo().name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    // On Linux and BSD the settings go under ~/.config rather than the framework's default folder.
    options.folderName = "~/.config";
#endif
    properties.setStorageParameters (options);
}

const juce::String StandaloneApp::getApplicationName()
{
    return getWendrelProductInfo().name;
}

const juce::String StandaloneApp::getApplicationVersion()
{
    return getWendrelProductInfo().version;
}

void StandaloneApp::initialise (const juce::String&)
{
    window = std::make_unique<StandaloneWindow> (getApplicationName(), *properties.getUserSettings());
    window->setVisible (true);
}

void StandaloneApp::shutdown()
{
    window = nullptr;
    properties.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    if (window != nullptr)
        window->getHost().saveState();

    // When open dialogs had to be cancelled, quitting is retried 100 ms later. The state is saved
    // again at that point, and the application only quits once no modal component is left.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         // The application may already be gone when the timer
                                         // fires, hence the null check.
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
    else
        quit();
}
} // namespace tap

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new tap::StandaloneApp();
}
