/*
 * Checks that calling a renderer function on the wrong thread ends the process with a message
 * naming that function. OnRenderInit marks the thread it runs on as the render thread, so each
 * test runs it on a separate thread before making the wrong call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "host/hook_table.h"
#include "host/host_layout.h"
#include "host/host_symbols.h"
#include "host/render_channel.h"
#include "renderer/command_hooks.h"
#include "renderer/render_thread/dispatch.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/texture_filtering.h"

namespace {

void HostRQInit(char*&) { }

// Runs the host's renderer start-up on a thread of its own, which makes it the render thread.
void StartRendererOnAnotherThread()
{
    Hooks.oldRQInit = HostRQInit;
    // The join ensures that the render thread is recorded before the caller goes on.
    std::thread([] {
        char* data = nullptr;
        OnRenderInit(data);
    }).join();
}

class ThreadChecks : public testing::Test {
protected:
    void SetUp() override
    {
#if !defined(LV_THREAD_CHECKS)
        GTEST_SKIP()
            << "the thread checks are compiled into the desktop world's debug and sanitizer builds only";
#endif
        // This style starts the test program afresh for the death check instead of only forking,
        // which suits tests that start threads. The code ahead of EXPECT_DEATH therefore runs
        // again in the child.
        testing::FLAGS_gtest_death_test_style = "threadsafe";
    }
};

TEST_F(ThreadChecks, ARenderThreadFunctionCalledFromTheGameThreadStopsTheProcess)
{
    StartRendererOnAnotherThread();
    uint32_t packet[6] = {Viewport, 0, 0, 16, 16, 0};
    char* read = reinterpret_cast<char*>(packet);
    EXPECT_DEATH(DispatchRenderCommand(read), "DispatchRenderCommand runs off the render thread");
}

TEST_F(ThreadChecks, AGameThreadFunctionCalledFromTheRenderThreadStopsTheProcess)
{
    // A host with a render thread of its own.
    RenderQueueView queue{};
    queue.hasRenderThread = 1;
    uint32_t queueAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&queue));
    ChannelHost.renderQueue = &queueAddress;
    Hooks.oldRQInit = HostRQInit;
    // Start-up and the wrong call share one thread inside the death statement, so the child
    // process makes the mark and then breaks the rule.
    EXPECT_DEATH(std::thread([] {
        char* data = nullptr;
        OnRenderInit(data);
        OnRenderTargetViewport(0, 0, 16, 16);
    }).join(),
        "OnRenderTargetViewport runs on the render thread, but belongs to the game thread");
    // The queue is a local variable, so the global pointer must be cleared before it goes out of
    // scope.
    ChannelHost.renderQueue = nullptr;
}

} // namespace
