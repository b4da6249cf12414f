// GPU time per effect, through GL_EXT_disjoint_timer_query where the context has it: each effect's
// draws of a frame lie inside a time-elapsed query of its own, and the game's own work between two
// frames' effects inside one more. Queries are read back a few frames late, never waiting on the
// GPU; a frame in whose read-back the GPU reports a disjoint event is dropped. The figures go to
// settings/gpu_figures.h. Nothing of it runs while timing is not wanted.
#pragma once

#include <cstdint>

#include "modframe/gles.h"
#include "settings/gpu_figures.h"

// Frames whose queries are in flight: a frame is read back once all of its results are there,
// at the latest kRingFrames - 1 frames after it ended; one still not done then is dropped.
inline constexpr int kRingFrames = 4;
struct TimedFrame {
    GLuint queries[kGpuTimerCount];
    uint32_t begun;   // a bit per timer whose query ran in the frame
    bool ended;       // every query ended; waiting for the results
    float intervalMs; // from its start to the next frame's
};

// The figures of one frame read back.
struct FrameFigures {
    float milliseconds[kGpuTimerCount];
    float intervalMs;
};

// The timers' state; all of it the render thread's but `timing`, the game thread's.
struct GpuTimerRecord {
    bool timing; // the frame being queued is timed
    struct {
        void (*genQueries)(GLsizei count, GLuint* names);
        void (*beginQuery)(GLenum target, GLuint name);
        void (*endQuery)(GLenum target);
        void (*getQueryObjectuiv)(GLuint name, GLenum parameter, GLuint* value);
        void (*getQueryObjectui64v)(GLuint name, GLenum parameter, GLuint64* value);
    } query; // the extension's functions
    TimedFrame ring[kRingFrames];
    int recording; // the ring's frame timed last, or being timed
    bool inFrame;  // a frame is being timed
    int running;   // the timer whose query runs, -1 none
    uint64_t frameStartNs;
    FrameFigures averaged[kAveragedFrames]; // the last frames read back
    int averagedCount;
    int averagedNext;
    uint32_t framesRead;
    GpuFigureSet figures; // as published last
};
inline constexpr GpuTimerRecord kNoGpuTimers = {false, {}, {}, 0, false, -1, 0, {}, 0, 0, 0, {}};
extern GpuTimerRecord GpuTimers;

// Game thread: the compositor's side. At the start of a frame's effects: whether this frame is
// timed (it queues the frame's start, or the end of timing when it stops).
void StartFrameTiming();
// From here on the draws queued belong to `timer`. Inline: a frame that is not timed pays one test.
void QueueTimer(GpuTimer timer);
inline void TimeNext(GpuTimer timer)
{
    if (GpuTimers.timing) QueueTimer(timer);
}
// After the frame's effects: the game's own work runs from here to the next frame's effects.
inline void EndFrameTiming() { TimeNext(TimerGame); }

// Render thread: the actions of the TimeFrame, StartTimer and StopTimers commands.
void TimeGpuFrame();
void StartGpuTimer(int32_t timer);
void StopGpuTimers();
