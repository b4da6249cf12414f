/*
 * Runs the game thread's side of a frame: it advances the clock, queues the passes from target
 * setup to frame end, then flushes the queue. The frame count and camera kept here feed each scene
 * draw, and ResetFrames clears them with the last image but keeps the frame time.
 */
#include "queue/frame.h"

#include "exports/call_log.h"
#include "exports/host_internal.h"
#include "exports/host_symbols.h"
#include "exports/image_region.h"
#include "exports/session.h"
#include "scene/scene_layout.h"

namespace {

uint32_t frameTime = 33;
uint32_t framesRun = 0;
SceneCamera camera;
FrameImage lastFrame;

} // namespace

void RunFrame(bool readBack)
{
    ClearCalls();
    CTimer::m_snTimeInMilliseconds += frameTime;
    const int width = RsGlobal.width;
    const int height = RsGlobal.height;
    emu_SetAltRenderTarget(width, height);
    StoredCallee<void (*)()>(kShadowPassPointer)();
    QueueSceneDraw(framesRun, camera);
    RQRenderTarget::Viewport(0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    StoredCallee<void (*)(void*)>(kFrameShaderCallSite)(nullptr);
    emu_FlushAltRenderTarget();
    Render2dStuff();
    // The text printed after the game's own 2-D pass (the mods') goes over all of it.
    CFont::DrawFonts();
    QueueFrameEnd(readBack);
    // Returns once the queued packets have run, so the frame's image can be read after RunFrame.
    renderQueue->Flush();
    // Counted last, so the first frame after a reset draws as number 0.
    ++framesRun;
}

void ResetFrames()
{
    framesRun = 0;
    camera = SceneCamera{};
    lastFrame = FrameImage{};
}

uint32_t FramesRun() { return framesRun; }

void SetFramesRun(uint32_t count) { framesRun = count; }

FrameImage& LastFrameImage() { return lastFrame; }

void SetFrameTime(uint32_t milliseconds) { frameTime = milliseconds; }

void SetCameraView(float x, float z, float yaw) { camera = SceneCamera{x, z, yaw}; }
