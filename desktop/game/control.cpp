// The control API of standin_game.h.
#include <cstdio>
#include <memory>
#include <string>

#include "exports/call_log.h"
#include "exports/host_internal.h"
#include "exports/host_symbols.h"
#include "exports/session.h"
#include "gl/gl_backend.h"
#include "queue/frame.h"
#include "queue/render_queue.h"
#include "queue/render_thread.h"
#include "queue/trace.h"
#include "scene/font.h"
#include "scene/png_io.h"
#include "scene/scene_layout.h"
#include "standin_game.h"

namespace {

// Set as the last state change of a successful start and cleared at the end of shutdown. In
// between the render queue and GL context exist, which frames, backdrops and shutdown rely on.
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
    ResetTextureRecords();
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
    // The 2-D overlay's text needs the font; it is read once, on the first start.
    if (!LoadFont()) return false;
    if (!CreateGlContext()) return false;
    // Comes before the queue is created, so no queued command can be updating the counters and
    // texture records while they are cleared.
    Reset();
    EnableTrace(options->trace);
    GameStandInSetScreenSize(options->width, options->height);
    CreateRenderQueue(options->renderThread);
    bool current = false;
    // The GL context has to be current on the thread that runs the queue's commands: the render
    // thread if there is one, otherwise the calling thread.
    if (options->renderThread) {
        current = StartRenderThread(*renderQueue);
    } else {
        BecomeQueueThread();
        current = MakeGlContextCurrent();
    }
    // Undoes the two creations in reverse order. The running flag is still false, so a later start
    // can try again.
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
    // Only the last frame of the batch is passed true: a count of 3 passes false, false, true.
    // Zero or a negative count runs nothing.
    for (int i = 0; i < count; ++i) RunFrame(i == count - 1);
}

void GameStandInShutdown()
{
    if (!running) return;
    // Commands still queued need the thread and the context, so they are flushed before either
    // goes away.
    renderQueue->Flush();
    if (renderQueue->runsOnRenderThread != 0) {
        StopRenderThread();
    } else {
        // Without a render thread the context is current on the thread that called start, so
        // shutdown must be called from that same thread to release it.
        ReleaseGlContext();
    }
    DestroyRenderQueue();
    DestroyGlContext();
    running = false;
}

void GameStandInSetScreenSize(int width, int height)
{
    // Affects only what is queued afterwards: 2-D draws and post effects copy the size into their
    // payload.
    RsGlobal.width = width;
    RsGlobal.height = height;
}

// While set, the player's vehicle speed counts as 0 for the game's own speed effect, which keeps
// it below its threshold of 0.6.
void GameStandInSetCutscene(bool cutsceneRunning) { CCutsceneMgr::ms_running = cutsceneRunning; }

void GameStandInSetDayNightBalance(float balance) { SetDayNightBalance(balance); }

void GameStandInSetFrameTime(uint32_t milliseconds) { SetFrameTime(milliseconds); }

// The ids are copied and replace the previous list; a null pointer or a count below one releases
// all widgets.
void GameStandInSetHeldWidgets(const int* widgetIds, int count) { SetHeldWidgets(widgetIds, count); }

void GameStandInSetVehicle(bool present, int kind) { SetPlayerVehicle(present, kind); }

void GameStandInSetPlayerSpeed(float speed) { SetPlayerSpeed(speed); }

// Writes to the camera active now; if another becomes active later, the mode stays with this one.
void GameStandInSetCameraMode(int mode) { TheCamera.cams[TheCamera.activeCam].mode = mode; }

void GameStandInSetCameraView(float x, float z, float yaw) { SetCameraView(x, z, yaw); }

// The HUD clock is derived from this value: 125000 gives 125 seconds, shown as 02:05.
void GameStandInSetTime(uint32_t milliseconds) { CTimer::m_snTimeInMilliseconds = milliseconds; }

// Hiding makes the game's own HUD body return early, but a replacement hooked into its slot is
// still called.
void GameStandInShowHud(bool shown) { SetHudShown(shown); }

uint32_t GameStandInFrameCount() { return FramesRun(); }

void GameStandInSetFrameCount(uint32_t count) { SetFramesRun(count); }

const uint8_t* GameStandInLastFrame(int* width, int* height)
{
    const FrameImage& image = LastFrameImage();
    if (width != nullptr) *width = image.width;
    if (height != nullptr) *height = image.height;
    // The pointer is borrowed from the stored image, so the caller must not free it. With no
    // pixels the result is null, though the sizes are still written.
    return image.pixels.empty() ? nullptr : image.pixels.data();
}

bool GameStandInWriteLastFrame(const char* path)
{
    std::string reason;
    // A null path skips the write and leaves the reason empty, hence the separate message below.
    if (path != nullptr && WriteFramePng(path, LastFrameImage(), reason)) return true;
    fprintf(stderr, "libGTASA.so: %s\n", path == nullptr ? "no path to write the frame to" : reason.c_str());
    return false;
}

bool GameStandInSetBackdrop(const char* colourPath, const char* depthPath)
{
    if (!running) {
        fprintf(stderr, "libGTASA.so: a backdrop needs a started game\n");
        return false;
    }
    if (colourPath == nullptr) {
        QueueBackdrop(nullptr);
        return true;
    }
    auto image = std::make_unique<BackdropImage>();
    std::string reason;
    if (!ReadBackdrop(colourPath, depthPath, *image, reason)) {
        fprintf(stderr, "libGTASA.so: %s\n", reason.c_str());
        return false;
    }
    // Ownership passes to the queue here; on the failed read above, the unique_ptr frees the image
    // instead.
    QueueBackdrop(image.release());
    return true;
}

bool GameStandInSceneObjectView(int object, uint32_t frame, GameStandInSceneView* view)
{
    // Uses the present screen size, even for a frame number from before a resize.
    return view != nullptr && SceneObjectView(object, frame, RsGlobal.width, RsGlobal.height, *view);
}

int GameStandInTextureCount() { return TextureRecordCount(); }

const GameStandInTexture* GameStandInTextureAt(int index) { return TextureRecordAt(index); }

int GameStandInTraceCount() { return TraceCount(); }

const GameStandInTraceRecord* GameStandInTraceAt(int index) { return TraceEntry(index); }

void GameStandInClearTrace() { ClearTrace(); }

uint32_t GameStandInViewportSenderRuns() { return ViewportSenderRuns(); }

uint32_t GameStandInViewportHandlerRuns() { return ViewportHandlerRuns(); }

uint32_t GameStandInShaderFailures() { return ShaderFailures(); }

int GameStandInCallCount() { return CallCount(); }

const GameStandInCall* GameStandInCallAt(int index) { return CallAt(index); }
