#include "renderer/frame_timing.h"

#include "host/render_channel.h"
#include "renderer/render_thread/render_commands.h"

bool FrameTimed = false;

void StartFrameTiming()
{
    const bool wanted = GpuTimingWanted();
    if (!wanted && !FrameTimed) return;
    // Found missing: nothing is queued for it again, and nothing runs on the render thread.
    if (wanted && ReadGpuFigures().state == GpuTimerState::Missing) {
        FrameTimed = false;
        return;
    }
    if (wanted) {
        PushRenderCommand(TimeFrame);
    } else if (FrameTimed) {
        PushRenderCommand(StopTimers);
    }
    FrameTimed = wanted;
}

void QueueTimer(GpuTimer timer) { PushRenderCommand(StartTimer, timer); }
