// The control API of standin_game.h.
#include <cstdio>

#include "call_log.h"
#include "frame.h"
#include "gl_backend.h"
#include "host_internal.h"
#include "host_symbols.h"
#include "render_queue.h"
#include "render_thread.h"
#include "session.h"
#include "standin_game.h"
#include "trace.h"

namespace {

bool running = false;

// A new session starts at time 0 with nothing recorded.
void Reset()
{
    CTimer::m_snTimeInMilliseconds = 0;
    ResetViewportCounters();
    ResetShaderFailures();
    ResetFrames();
    ClearCalls();
    ClearTrace();
}

} // namespace

bool GameStandInStart(const GameStandInOptions* options)
{
    if (running) {
        fprintf(stderr, "libGTASA.so: already started\n");
        return false;
    }
    if (options == nullptr || options->width <= 0 || options->height <= 0) {
        fprintf(stderr, "libGTASA.so: start needs a screen size\n");
        return false;
    }
    if (!CreateGlContext()) return false;
    Reset();
    EnableTrace(options->trace);
    GameStandInSetScreenSize(options->width, options->height);
    CreateRenderQueue(options->renderThread);
    bool current = false;
    if (options->renderThread) {
        current = StartRenderThread(*renderQueue);
    } else {
        BecomeQueueThread();
        current = MakeGlContextCurrent();
    }
    if (!current) {
        DestroyRenderQueue();
        DestroyGlContext();
        return false;
    }
    running = true;
    // The renderer starts before the first frame, with the mods' hooks already in place.
    QueueRenderInit();
    renderQueue->Flush();
    return true;
}

void GameStandInRunFrames(int count)
{
    if (!running) return;
    for (int i = 0; i < count; ++i) RunFrame(i == count - 1);
}

void GameStandInShutdown()
{
    if (!running) return;
    renderQueue->Flush();
    if (renderQueue->runsOnRenderThread != 0) {
        StopRenderThread();
    } else {
        ReleaseGlContext();
    }
    DestroyRenderQueue();
    DestroyGlContext();
    running = false;
}

void GameStandInSetScreenSize(int width, int height)
{
    RsGlobal.width = width;
    RsGlobal.height = height;
}

void GameStandInSetCutscene(bool cutsceneRunning) { CCutsceneMgr::ms_running = cutsceneRunning; }

void GameStandInSetDayNightBalance(float balance) { SetDayNightBalance(balance); }

void GameStandInSetFrameTime(uint32_t milliseconds) { SetFrameTime(milliseconds); }

void GameStandInSetHeldWidgets(const int* widgetIds, int count) { SetHeldWidgets(widgetIds, count); }

uint32_t GameStandInFrameCount() { return FramesRun(); }

const uint8_t* GameStandInLastFrame(int* width, int* height)
{
    const FrameImage& image = LastFrameImage();
    if (width != nullptr) *width = image.width;
    if (height != nullptr) *height = image.height;
    return image.pixels.empty() ? nullptr : image.pixels.data();
}

int GameStandInTraceCount() { return TraceCount(); }

const GameStandInTraceRecord* GameStandInTraceAt(int index) { return TraceEntry(index); }

void GameStandInClearTrace() { ClearTrace(); }

uint32_t GameStandInViewportSenderRuns() { return ViewportSenderRuns(); }

uint32_t GameStandInViewportHandlerRuns() { return ViewportHandlerRuns(); }

uint32_t GameStandInShaderFailures() { return ShaderFailures(); }

int GameStandInCallCount() { return CallCount(); }

const GameStandInCall* GameStandInCallAt(int index) { return CallAt(index); }
