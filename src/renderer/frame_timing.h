// The game thread's side of the GPU timers (the render thread's is
// renderer/render_thread/gpu_timers.h): it queues the commands that start and end each timer's
// query around the draws that belong to it, only while timing is wanted.
#pragma once

#include "settings/gpu_figures.h"

// Whether the frame being queued is timed. Game thread.
extern bool FrameTimed;

// At the start of a frame's effects: whether this frame is
// timed (it queues the frame's start, or the end of timing when it stops).
void StartFrameTiming();
// From here on the draws queued belong to `timer`. Inline: a frame that is not timed pays one test.
void QueueTimer(GpuTimer timer);
inline void TimeNext(GpuTimer timer)
{
    if (FrameTimed) QueueTimer(timer);
}
// After the frame's effects: the game's own work runs from here to the next frame's effects.
inline void EndFrameTiming() { TimeNext(TimerGame); }
