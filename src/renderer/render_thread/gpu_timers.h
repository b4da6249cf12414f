// The render thread's side of the GPU timers (the game thread's is renderer/frame_timing.h). GPU
// time per effect, through GL_EXT_disjoint_timer_query where the context has it: each effect's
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

// The timers' state, the render thread's.
struct GpuTimerRecord {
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
inline constexpr GpuTimerRecord kNoGpuTimers = {{}, {}, 0, false, -1, 0, {}, 0, 0, 0, {}};
extern GpuTimerRecord GpuTimers;

// Render thread: the actions of the TimeFrame, StartTimer and StopTimers commands.
void TimeGpuFrame();
void StartGpuTimer(int32_t timer);
void StopGpuTimers();
