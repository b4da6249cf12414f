/*
 * Remembers which thread last called MarkRenderThread and aborts the process, after a line on
 * stderr, when an entry point runs on the wrong one. Until a thread is marked, the stored id is
 * the empty one, which equals no running thread's, so both checks pass.
 */
#include "host/thread_check.h"

#if defined(LV_THREAD_CHECKS)

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/host_layout.h"
#include "host/render_channel.h"

namespace {

// The thread that ran OnRenderInit last: a host that starts its renderer again starts it anew.
std::atomic<std::thread::id> renderThread{};

[[noreturn]] void Stop(const char* function, const char* fault)
{
    fprintf(stderr, "Lumenvista: %s %s\n", function, fault);
    abort();
}

bool HostHasRenderThread()
{
    // Without a queue there is no separate render thread yet, so the game-thread check lets the
    // call through.
    if (ChannelHost.renderQueue == nullptr || *ChannelHost.renderQueue == 0) return false;
    return HostPointer<RenderQueueView>(*ChannelHost.renderQueue)->hasRenderThread != 0;
}

} // namespace

void MarkRenderThread() { renderThread.store(std::this_thread::get_id(), std::memory_order_release); }

void ExpectRenderThread(const char* function)
{
    const std::thread::id render = renderThread.load(std::memory_order_acquire);
    if (render != std::thread::id() && render != std::this_thread::get_id())
        Stop(function, "runs off the render thread (the thread that ran OnRenderInit)");
}

void ExpectGameThread(const char* function)
{
    if (renderThread.load(std::memory_order_acquire) == std::this_thread::get_id() && HostHasRenderThread())
        Stop(function, "runs on the render thread, but belongs to the game thread");
}

#endif
