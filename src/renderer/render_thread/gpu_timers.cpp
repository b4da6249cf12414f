#include "renderer/render_thread/gpu_timers.h"

#include <ctime>

#include "modframe/gles.h"
#include "renderer/render_thread/texture_filtering.h"
#include "settings/effect_settings.h"

GpuTimerRecord GpuTimers = kNoGpuTimers;

namespace {

constexpr char kTimerExtension[] = "GL_EXT_disjoint_timer_query";

uint64_t NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

template <typename Fn> bool LookUp(Fn& function, const char* name)
{
    function = reinterpret_cast<Fn>(eglGetProcAddress(name));
    return function != nullptr;
}

bool FindQueryFunctions()
{
    if (!HasExtension(kTimerExtension)) return false;
    bool found = LookUp(GpuTimers.query.genQueries, "glGenQueriesEXT");
    found &= LookUp(GpuTimers.query.beginQuery, "glBeginQueryEXT");
    found &= LookUp(GpuTimers.query.endQuery, "glEndQueryEXT");
    found &= LookUp(GpuTimers.query.getQueryObjectuiv, "glGetQueryObjectuivEXT");
    found &= LookUp(GpuTimers.query.getQueryObjectui64v, "glGetQueryObjectui64vEXT");
    return found;
}

// Looked for at the first timed frame, so that nothing of it runs before timing is wanted.
void FindTimers()
{
    GpuTimers.figures.state = FindQueryFunctions() ? GpuTimerState::Running : GpuTimerState::Missing;
    if (GpuTimers.figures.state == GpuTimerState::Running) {
        for (TimedFrame& frame : GpuTimers.ring) GpuTimers.query.genQueries(kGpuTimerCount, frame.queries);
    }
    PublishGpuFigures(GpuTimers.figures);
}

bool Begun(const TimedFrame& frame, int timer) { return (frame.begun & (1u << timer)) != 0; }

bool ResultsThere(const TimedFrame& frame)
{
    for (int timer = 0; timer < kGpuTimerCount; ++timer) {
        if (!Begun(frame, timer)) continue;
        GLuint available = 0;
        GpuTimers.query.getQueryObjectuiv(frame.queries[timer], GL_QUERY_RESULT_AVAILABLE_EXT, &available);
        if (available == 0) return false;
    }
    return true;
}

void Publish()
{
    GpuFigureSet sum{};
    sum.state = GpuTimers.figures.state;
    sum.frames = GpuTimers.averagedCount;
    for (int i = 0; i < GpuTimers.averagedCount; ++i) {
        for (int timer = 0; timer < kGpuTimerCount; ++timer)
            sum.milliseconds[timer] += GpuTimers.averaged[i].milliseconds[timer];
        sum.frameMilliseconds += GpuTimers.averaged[i].intervalMs;
    }
    const auto count = static_cast<float>(GpuTimers.averagedCount);
    for (float& ms : sum.milliseconds) ms /= count;
    sum.frameMilliseconds /= count;
    GpuTimers.figures = sum;
    PublishGpuFigures(GpuTimers.figures);
}

// Takes the frame's results into the averages, unless the GPU reports a disjoint event, which
// makes them meaningless (a clock change, a context switch).
void ReadBack(const TimedFrame& frame)
{
    FrameFigures read{};
    for (int timer = 0; timer < kGpuTimerCount; ++timer) {
        if (!Begun(frame, timer)) continue;
        GLuint64 nanoseconds = 0;
        GpuTimers.query.getQueryObjectui64v(frame.queries[timer], GL_QUERY_RESULT_EXT, &nanoseconds);
        read.milliseconds[timer] = static_cast<float>(static_cast<double>(nanoseconds) / 1e6);
    }
    read.intervalMs = frame.intervalMs;
    GLint disjoint = 0;
    glGetIntegerv(GL_GPU_DISJOINT_EXT, &disjoint);
    if (disjoint != 0) return;

    GpuTimers.averaged[GpuTimers.averagedNext] = read;
    GpuTimers.averagedNext = (GpuTimers.averagedNext + 1) % kAveragedFrames;
    if (GpuTimers.averagedCount < kAveragedFrames) ++GpuTimers.averagedCount;
    Publish();
    // With Misc/Stats on the log has the figures of every kAveragedFrames frames, for whoever times
    // the mod without its page. The dispatcher serves packets from before the settings are bound.
    if (++GpuTimers.framesRead % kAveragedFrames == 0 && MiscStats != nullptr && ReadSwitch(MiscStats))
        LogGpuFigures(GpuTimers.figures);
}

// Oldest first, the frame just ended last; a frame whose results are not all there yet stops the
// read-back till the next frame.
void ReadBackEnded()
{
    for (int age = 1; age <= kRingFrames; ++age) {
        TimedFrame& frame = GpuTimers.ring[(GpuTimers.recording + age) % kRingFrames];
        if (!frame.ended) continue;
        if (!ResultsThere(frame)) return;
        frame.ended = false;
        ReadBack(frame);
    }
}

void EndRunningQuery()
{
    if (GpuTimers.running < 0) return;
    GpuTimers.query.endQuery(GL_TIME_ELAPSED_EXT);
    GpuTimers.running = -1;
}

} // namespace

void TimeGpuFrame()
{
    if (GpuTimers.figures.state == GpuTimerState::Unknown) FindTimers();
    if (GpuTimers.figures.state != GpuTimerState::Running) return;
    // The game's query of the frame before ends here.
    EndRunningQuery();
    const uint64_t now = NowNs();
    if (GpuTimers.inFrame) {
        GpuTimers.ring[GpuTimers.recording].ended = true;
        GpuTimers.ring[GpuTimers.recording].intervalMs =
            static_cast<float>(static_cast<double>(now - GpuTimers.frameStartNs) / 1e6);
    }
    ReadBackEnded();
    GpuTimers.recording = (GpuTimers.recording + 1) % kRingFrames;
    TimedFrame& frame = GpuTimers.ring[GpuTimers.recording];
    frame.ended = false; // results still not there after the ring's length: dropped
    frame.begun = 0;
    GpuTimers.frameStartNs = now;
    GpuTimers.inFrame = true;
}

void StartGpuTimer(int32_t timer)
{
    if (GpuTimers.figures.state != GpuTimerState::Running || !GpuTimers.inFrame) return;
    if (timer < 0 || timer >= kGpuTimerCount) return;
    if (timer == GpuTimers.running) return;
    TimedFrame& frame = GpuTimers.ring[GpuTimers.recording];
    EndRunningQuery();
    // A timer runs once a frame: its query holds one interval.
    if (Begun(frame, timer)) return;
    GpuTimers.query.beginQuery(GL_TIME_ELAPSED_EXT, frame.queries[timer]);
    frame.begun |= 1u << timer;
    GpuTimers.running = timer;
}

void StopGpuTimers()
{
    if (GpuTimers.figures.state != GpuTimerState::Running) return;
    EndRunningQuery();
    // The frame that timing stops in has no end: its figures are dropped.
    GpuTimers.inFrame = false;
}
