#include "comparison.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "standin_game.h"
#include "stop.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest the child may take over its start (a game and its GL context), on a busy machine,
// and over a frame, which without the mod costs a small share of the window's own; past it, it
// is taken for hung and ended, and the window goes on without it.
constexpr auto kStartTime = std::chrono::seconds(30);
constexpr auto kFrameTime = std::chrono::seconds(3);
// The longest it may take to end once its requests are closed, before it is killed.
constexpr auto kEndTime = std::chrono::seconds(5);
constexpr int kPollMs = 10; // the window's events and a stop are seen this often while it waits

// The window's process.
struct Child {
    pid_t pid = -1;
    int requests = -1, answers = -1; // pipe ends: steps out, one byte per frame back
    uint8_t* frame = nullptr;        // shared: the child's last frame
    size_t frameBytes = 0;
    bool started = false; // its first answer, the game's start, has come
    bool asked = false;   // a frame is on its way
    bool hung = false;    // it missed its deadline: it is killed at once at the end
};

Child child;

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

enum class Answer { Done, Failed, Late, Stopped };

// One answer byte, 1 for done, waited for no longer than `deadline`, nor past a stop or a false
// from `waiting`, which is called between the polls.
Answer Answered(Clock::duration deadline, const std::function<bool()>& waiting)
{
    pollfd ready{child.answers, POLLIN, 0};
    for (const Clock::time_point end = Clock::now() + deadline;;) {
        if (StopRequested() || (waiting && !waiting())) return Answer::Stopped;
        const int polled = poll(&ready, 1, kPollMs);
        if (polled < 0 && errno != EINTR) return Answer::Failed;
        if (polled > 0) {
            uint8_t answer = 0;
            return ReadAll(child.answers, &answer, 1) && answer == 1 ? Answer::Done : Answer::Failed;
        }
        if (Clock::now() >= end) return Answer::Late;
    }
}

// The child: its game without the mod, one frame per request, until the window's end closes the
// pipe. The terminal's interrupt goes to the whole process group: the window ends the child.
[[noreturn]] void RunChild(const SessionSetup& setup, int requests, int answers, uint8_t* frame, pid_t window)
{
    // It ends with the window's process however that ends (SIGKILL, a lost display): it holds the
    // run's staging folder.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != window) _exit(1);
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    // The window's process blocks them for its thread that waits for them, which is not here.
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    std::string error;
    const bool started = StartWorld(setup, error);
    if (!started) fprintf(stderr, "lumenvista-play: the game without the mod: %s\n", error.c_str());
    uint8_t answer = started ? 1 : 0;
    WriteAll(answers, &answer, 1);
    ComparisonStep step{};
    while (started && ReadAll(requests, &step, sizeof step)) {
        GameStandInSetFrameCount(step.frame);
        GameStandInSetTime(step.timeMs - step.frameMs);
        GameStandInSetFrameTime(step.frameMs);
        GameStandInSetCameraView(step.x, step.z, step.yaw);
        SessionState state;
        state.speed = step.speed;
        state.dayNight = step.dayNight;
        state.vehicle = step.vehicle;
        state.camera = step.camera;
        state.cutscene = step.cutscene != 0;
        ApplySessionState(state);
        GameStandInRunFrames(1);
        int width = 0, height = 0;
        const uint8_t* pixels = GameStandInLastFrame(&width, &height);
        answer = pixels != nullptr && width == setup.width && height == setup.height ? 1 : 0;
        if (answer == 1) memcpy(frame, pixels, static_cast<size_t>(width) * height * 4);
        if (!WriteAll(answers, &answer, 1)) break;
    }
    if (started) GameStandInShutdown();
    _exit(started ? 0 : 1); // the window's process owns everything else it inherited
}

// The view without the mod ends; the window goes on. A stop ends the window anyway: it says nothing.
void Fail(Answer why, Clock::duration deadline)
{
    child.hung = why != Answer::Failed;
    if (why == Answer::Late)
        fprintf(stderr,
            "lumenvista-play: the game without the mod did not answer within %lld s; the frame without the "
            "mod is off\n",
            static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(deadline).count()));
    else if (why != Answer::Stopped)
        fprintf(
            stderr, "lumenvista-play: the game without the mod stopped; the frame without the mod is off\n");
    StopComparison();
}

} // namespace

bool StartComparison(const SessionSetup& setup, std::string& error)
{
    child.frameBytes = static_cast<size_t>(setup.width) * setup.height * 4;
    void* shared = mmap(nullptr, child.frameBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int requests[2] = {-1, -1}, answers[2] = {-1, -1};
    if (shared == MAP_FAILED || pipe(requests) != 0 || pipe(answers) != 0) {
        error = std::string("cannot prepare the game without the mod: ") + strerror(errno);
        return false;
    }
    child.frame = static_cast<uint8_t*>(shared);
    SessionSetup without = setup;
    without.mods.clear();
    fflush(stdout); // nothing buffered is written twice
    const pid_t window = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start the game without the mod: ") + strerror(errno);
        return false;
    }
    if (pid == 0) {
        close(requests[1]);
        close(answers[0]);
        RunChild(without, requests[0], answers[1], child.frame, window);
    }
    close(requests[0]);
    close(answers[1]);
    child.pid = pid;
    child.requests = requests[1];
    child.answers = answers[0];
    return true;
}

void RequestComparisonFrame(const ComparisonStep& step, const std::function<bool()>& waiting)
{
    if (child.pid < 0 || child.asked) return;
    if (!child.started) {
        child.started = true;
        const Answer started = Answered(kStartTime, waiting);
        if (started != Answer::Done) return Fail(started, kStartTime);
    }
    if (!WriteAll(child.requests, &step, sizeof step)) return Fail(Answer::Failed, kFrameTime);
    child.asked = true;
}

const uint8_t* ComparisonFrame(const std::function<bool()>& waiting)
{
    if (child.pid < 0 || !child.asked) return nullptr;
    child.asked = false;
    const Answer answer = Answered(kFrameTime, waiting);
    if (answer != Answer::Done) {
        Fail(answer, kFrameTime);
        return nullptr;
    }
    return child.frame;
}

void StopComparison()
{
    if (child.pid < 0) return;
    close(child.requests);
    close(child.answers);
    // It ends once it reads the closed requests, unless it hangs, in a frame or at its start; one
    // that missed its deadline or was left waiting for is taken for hung at once.
    bool ended = false;
    const Clock::time_point end = Clock::now() + (child.hung ? Clock::duration::zero() : kEndTime);
    for (; !ended && Clock::now() < end;) {
        ended = waitpid(child.pid, nullptr, WNOHANG) == child.pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(child.pid, SIGKILL);
        while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) { }
    }
    munmap(child.frame, child.frameBytes);
    child = Child{};
}
