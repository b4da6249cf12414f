#include "stop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {

struct StopState {
    std::mutex mutex; // guards all but `signal`
    std::atomic<int> signal{0};
    bool inFrames = false;
    pid_t child = -1;
    std::string staging, createdOutput;
};

// Never destroyed: the watching thread may use it while the process exits.
StopState& state = *new StopState;

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int stop : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, stop);
    return signals;
}

void KillChild()
{
    if (state.child <= 0) return;
    kill(state.child, SIGKILL);
    // Reaped here, so that no file of it is written once the staging folder is removed.
    while (waitpid(state.child, nullptr, 0) < 0 && errno == EINTR) { }
    state.child = -1;
}

std::string StopText(int signal)
{
    const char* name = sigabbrev_np(signal);
    return std::string("stopped by SIG") + (name != nullptr ? name : "?");
}

[[noreturn]] void EndNow(int signal)
{
    std::error_code error;
    // A file being written into it as it goes (the mod's log, a save) can keep it from going at
    // the first try; the folder itself is never made again.
    for (int attempt = 0; attempt < 100 && !state.staging.empty() && std::filesystem::exists(state.staging);
         ++attempt)
        std::filesystem::remove_all(state.staging, error);
    if (!state.createdOutput.empty()) std::filesystem::remove(state.createdOutput, error);
    fprintf(stderr, "lumenvista-preview: %s; nothing was written\n", StopText(signal).c_str());
    _exit(128 + signal);
}

void Watch(sigset_t signals)
{
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) continue;
        if (state.signal.exchange(signal) != 0) _exit(128 + signal);
        const std::lock_guard<std::mutex> lock(state.mutex);
        KillChild();
        if (state.inFrames) EndNow(signal);
    }
}

} // namespace

void BlockStopSignals()
{
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void StartStopWatch()
{
    BlockStopSignals();
    std::thread(Watch, StopSignals()).detach();
}

bool StopRequested() { return state.signal.load() != 0; }

int StopExitCode() { return 128 + state.signal.load(); }

std::string StopMessage() { return StopText(state.signal.load()) + "; nothing was written"; }

void SetStopFolders(const std::string& staging, const std::string& createdOutput)
{
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.staging = staging;
    state.createdOutput = createdOutput;
}

void SetStopChild(pid_t child)
{
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.child = child;
    // A stop that came before the child started ends it at once.
    if (StopRequested()) KillChild();
}

bool WaitForChild(pid_t child)
{
    siginfo_t info{};
    // Waited for without reaping, so that its id stays its own while a stop may still kill it.
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) return false;
    }
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.child != child) return false; // a stop killed it
    int status = 0;
    waitpid(child, &status, 0);
    state.child = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void EndStopChild()
{
    const std::lock_guard<std::mutex> lock(state.mutex);
    KillChild();
}

bool EnterFrames()
{
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.inFrames = !StopRequested();
    return state.inFrames;
}

void LeaveFrames()
{
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.inFrames = false;
}
