#include "render/InterruptCleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace tap::render
{
namespace
{
    // The handler may only make async-signal-safe calls and read memory that is never half
    // written: the path goes into the slot the handler is not pointed at, and the slot's
    // number is published after it.
    char paths[2][PATH_MAX] = {};
    std::atomic<int> armedSlot{ -1 };
    int nextSlot = 0;

    static_assert (std::atomic<int>::is_always_lock_free, "the handler reads the slot without a lock");

    void removeAndEnd (int signalNumber)
    {
        if (const auto slot = armedSlot.load(); slot >= 0)
            unlink (paths[slot]);

        // The handler was reset to the default on entry: the signal, delivered again once this
        // returns, ends the program as it would have without one.
        raise (signalNumber);
    }
} // namespace

void installInterruptCleanup()
{
    struct sigaction action = {};
    action.sa_handler = removeAndEnd;
    action.sa_flags = static_cast<int> (SA_RESETHAND);
    sigemptyset (&action.sa_mask);

    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction previous = {};

        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (sigaction (signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction (signalNumber, &action, nullptr);
    }
}

void removeOnInterrupt (const juce::File& file)
{
    armedSlot.store (-1);

    const auto path = file.getFullPathName().toStdString();

    if (path.empty() || path.size() >= PATH_MAX)
        return;

    const auto slot = nextSlot;
    nextSlot = 1 - nextSlot;
    std::memcpy (paths[slot], path.c_str(), path.size() + 1);
    armedSlot.store (slot);
}
} // namespace tap::render
