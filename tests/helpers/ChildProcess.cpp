/*
 * Starts a program with fork and execve in a process group of its own. Its standard input comes
 * from /dev/null or from a pipe, and both output streams are appended to a log. Every string and
 * pointer array the child needs is built before fork. waitForExit polls waitpid and caches the
 * exit code; stop, sendSignal and later waits read that cache to treat the process as ended. stop
 * signals the whole group, and the destructor stops the process and then closes the input pipe.
 */
#include "helpers/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_helpers
{
namespace
{
    // Keeps each inherited entry whose name is not overridden, then appends each override as
    // name=value. An overridden variable therefore appears once, with the new value.
    std::vector<std::string> makeEnvironment (const juce::StringPairArray& overrides)
    {
        std::vector<std::string> result;

        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const auto text = juce::String::fromUTF8 (*entry);
            if (!overrides.containsKey (text.upToFirstOccurrenceOf ("=", false, false)))
                result.emplace_back (*entry);
        }

        for (const auto& key : overrides.getAllKeys())
            result.push_back ((key + "=" + overrides[key]).toStdString());

        return result;
    }

    // The pointers point into the strings and end with the null that execve requires. They stay
    // valid only while the strings vector is neither changed nor destroyed.
    std::vector<char*> pointersTo (std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;
        for (auto& s : strings)
            pointers.push_back (s.data());
        pointers.push_back (nullptr);
        return pointers;
    }

    // Turns a status into a shell-style code. An exit with 3 gives 3; an end by SIGKILL (9) gives
    // 137.
    int codeFromStatus (int status)
    {
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    }
} // namespace

ChildProcess::ChildProcess (const Options& options)
{
    if (options.arguments.isEmpty())
        return;

    // A name containing a slash is used as a path; any other name is searched on PATH. If it is
    // not found, pid stays -1 and started() is false.
    auto program = options.arguments[0].containsChar ('/') ? juce::File (options.arguments[0])
                                                           : findProgram (options.arguments[0]);
    if (program == juce::File())
        return;

    // Everything the child needs is prepared before fork: after it, only system calls.
    const auto path = program.getFullPathName().toStdString();
    std::vector<std::string> arguments;
    for (const auto& a : options.arguments)
        arguments.push_back (a.toStdString());
    auto environment = makeEnvironment (options.environment);
    auto argv = pointersTo (arguments);
    auto envp = pointersTo (environment);

    int pipeEnds[2] = { -1, -1 };
    // With keepInputOpen, the pipe's read end becomes the child's standard input and the write end
    // is kept for writeInput. Otherwise, or when pipe2 fails, /dev/null is used. O_CLOEXEC keeps
    // these descriptors out of the program, apart from the copies dup2 puts on 0, 1 and 2.
    const auto input = options.keepInputOpen && pipe2 (pipeEnds, O_CLOEXEC) == 0
        ? pipeEnds[0]
        : open ("/dev/null", O_RDONLY | O_CLOEXEC);
    const auto logPath =
        options.log == juce::File() ? std::string ("/dev/null") : options.log.getFullPathName().toStdString();
    const auto output = open (logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // Taken before fork so the child can tell whether its parent ended before PR_SET_PDEATHSIG was
    // in place.
    const auto parent = getpid();

    pid = fork();

    if (pid == 0)
    {
        // A group of its own, so that stop() reaches anything the program starts; and the
        // program is ended with the test process, even if that crashes or is killed. SIGTERM
        // lets a JACK server clear its shared memory on the way out.
        setpgid (0, 0);
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before the death signal was armed, nothing would ever deliver
        // SIGTERM, so the child exits at once.
        if (getppid() != parent)
            _exit (127);

        dup2 (input, STDIN_FILENO);
        dup2 (output, STDOUT_FILENO);
        dup2 (output, STDERR_FILENO);

        // The signal mask is inherited through fork and execve, and ignored signals stay ignored
        // after execve. Both are reset so that the program responds to SIGTERM and SIGINT.
        sigset_t none;
        sigemptyset (&none);
        sigprocmask (SIG_SETMASK, &none, nullptr);
        for (auto number : { SIGTERM, SIGINT, SIGPIPE })
            std::signal (number, SIG_DFL);

        execve (path.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; 127 is the code a shell gives for a program it cannot
        // run.
        _exit (127);
    }

    if (pid > 0)
        setpgid (pid, pid); // also here: stop() may come before the child has run

    // The parent's copies of the child's input and log descriptors are closed. The pipe's write
    // end is kept only if fork succeeded.
    close (input);
    close (output);
    inputPipe = pid > 0 ? pipeEnds[1] : -1;
    if (pid <= 0 && pipeEnds[1] >= 0)
        close (pipeEnds[1]);
}

ChildProcess::~ChildProcess()
{
    stop();
    closeInput();
}

std::optional<int> ChildProcess::waitForExit (int timeoutMs)
{
    // A cached code is returned without calling waitpid again, because the pid has already been
    // reaped.
    if (exitCode || pid <= 0)
        return exitCode;

    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMs));

    for (;;)
    {
        int status = 0;
        const auto result = waitpid (pid, &status, WNOHANG);

        if (result == pid)
            return exitCode = codeFromStatus (status);
        // Any error other than an interrupted call ends the wait with -1, so the loop never spins
        // on a failing waitpid.
        if (result < 0 && errno != EINTR)
            return exitCode = -1;
        if (juce::Time::getMillisecondCounter() >= deadline)
            return std::nullopt;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

bool ChildProcess::sendSignal (int signalNumber)
{
    return pid > 0 && !exitCode && kill (pid, signalNumber) == 0;
}

std::optional<int> ChildProcess::stop (int graceMs)
{
    if (pid <= 0 || exitCode)
        return exitCode;

    // A negative pid signals the whole process group created with setpgid, so anything the program
    // started is included.
    kill (-pid, SIGTERM);
    if (const auto code = waitForExit (graceMs))
        return code;

    kill (-pid, SIGKILL);
    // SIGKILL cannot be caught, so the five seconds only allow for the process to be reaped.
    return waitForExit (5000);
}

bool ChildProcess::writeInput (const juce::String& text)
{
    const auto* data = text.toRawUTF8();
    auto remaining = text.getNumBytesAsUTF8();

    // A program that has ended would otherwise end the test with SIGPIPE.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction (SIGPIPE, &ignore, &previous);
    // Puts back the previous SIGPIPE disposition on every return, including the early false.
    const struct Restore
    {
        const struct sigaction& action;
        ~Restore() { sigaction (SIGPIPE, &action, nullptr); }
    } restore{ previous };

    while (inputPipe >= 0 && remaining > 0)
    {
        const auto written = write (inputPipe, data, remaining);
        // An interrupted write is retried, and a short write moves on past the bytes written. A
        // write that returns zero or fails with any other error gives false.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;

        data += written;
        remaining -= static_cast<size_t> (written);
    }

    return inputPipe >= 0;
}

void ChildProcess::closeInput()
{
    if (inputPipe >= 0)
        close (inputPipe);

    inputPipe = -1;
}

std::optional<int> ChildProcess::run (const Options& options, int timeoutMs)
{
    ChildProcess process (options);
    if (!process.started())
        return std::nullopt;

    if (const auto code = process.waitForExit (timeoutMs))
        return code;

    // After the time-out the process is killed, but the result is still nothing. This lets a
    // caller tell a time-out from an exit code.
    process.stop (1000);
    return std::nullopt;
}

juce::File ChildProcess::findProgram (const juce::String& name)
{
    const auto* path = std::getenv ("PATH");
    // Entries that are not absolute paths, including empty ones, give a default File that never
    // exists. The search therefore never depends on the current folder.
    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
    {
        const auto candidate =
            juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (name) : juce::File();
        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}
} // namespace testing_helpers
