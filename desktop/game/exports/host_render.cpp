// The game's render-target, viewport and frame commands: the game-thread senders and their
// queue-thread handlers. Their GL work is in the GL backend.
#include <atomic>
#include <cassert>
#include <memory>
#include <vector>

#include "exports/hookable.h"
#include "exports/host_internal.h"
#include "exports/host_symbols.h"
#include "exports/image_region.h"
#include "gl/gl_2d.h"
#include "gl/gl_backend.h"
#include "gl/gl_post_effects.h"
#include "gl/gl_shaders.h"
#include "queue/frame.h"
#include "queue/render_queue.h"
#include "queue/render_thread.h"
#include "queue/stats.h"
#include "scene/scene.h"

namespace {

// Relaxed: each is read only once the queue is idle.
std::atomic<uint32_t> viewportSenderRuns{0};
std::atomic<uint32_t> viewportHandlerRuns{0};

struct ViewportPayload {
    int32_t x, y;
    uint32_t width, height;
};

struct SizePayload {
    int32_t width, height;
};

struct ScenePayload {
    uint32_t frame;
    int32_t width, height;
    SceneCamera camera;
};

struct BackdropPayload {
    BackdropImage* image; // owned by the packet until its handler runs
};

// Queue thread.
std::vector<GameStandInTexture> textureRecords;

} // namespace

HOOKABLE_HOST_FUNCTION(void, RQRenderTarget::Viewport, renderTargetViewportSlot, HostViewport,
    (int x, int y, unsigned int width, unsigned int height), (x, y, width, height))
{
    viewportSenderRuns.fetch_add(1, std::memory_order_relaxed);
    const ViewportPayload payload{x, y, width, height};
    QueueCommand(kCommandTargetViewport, &payload, sizeof payload);
}

HOOKABLE_HOST_FUNCTION(void, RQ_Command_rqTargetViewport, rqTargetViewportSlot, HostTargetViewport,
    (char*& readPointer), (readPointer))
{
    assert(OnQueueThread());
    viewportHandlerRuns.fetch_add(1, std::memory_order_relaxed);
    const auto payload = ReadPayload<ViewportPayload>(readPointer);
    GlSetViewport(payload.x, payload.y, static_cast<int>(payload.width), static_cast<int>(payload.height));
}

// The renderer's start: every GL object of the game is made here, on the queue thread.
HOOKABLE_HOST_FUNCTION(
    void, RQ_Command_rqInit, rqInitSlot, HostRenderInit, (char*& readPointer), (readPointer))
{
    assert(OnQueueThread());
    (void)readPointer;
    GlCreateTargets();
    GlCreateShaderObjects();
    SceneCreate();
    Gl2dCreate(FontAtlasImage());
    GlCreatePostEffectObjects();
}

HOOKABLE_HOST_FUNCTION(void, emu_SetAltRenderTarget, setAltRenderTargetSlot, HostSetAltRenderTarget,
    (int width, int height), (width, height))
{
    const SizePayload payload{width, height};
    QueueCommand(kCommandSetAltTarget, &payload, sizeof payload);
}

// Forwarded through its hook slot as HOOKABLE_HOST_FUNCTION does. A mod's replacement calls the
// game's own body as its original, or not at all: what it queues outside that body is the mod's
// own drawing at the flush, which the statistics time apart.
static void HostFlushAltRenderTarget();
void* flushAltRenderTargetSlot = reinterpret_cast<void*>(&HostFlushAltRenderTarget);

void emu_FlushAltRenderTarget()
{
    const bool replaced = flushAltRenderTargetSlot != reinterpret_cast<void*>(&HostFlushAltRenderTarget);
    if (replaced) SetFlushHookWork(true);
    reinterpret_cast<void (*)()>(flushAltRenderTargetSlot)();
    if (replaced) SetFlushHookWork(false);
}

static void HostFlushAltRenderTarget()
{
    const bool hookWork = FlushHookWork();
    SetFlushHookWork(false);
    RunPostEffectsAtFlush();
    QueueCommand(kCommandFlushAltTarget, nullptr, 0);
    SetFlushHookWork(hookWork);
}

// The game's texture set-up, reached through its hook slot like HOOKABLE_HOST_FUNCTION's; after
// it (and any hook of it) returns, the texture's anisotropy is read back for the control API.
static void HostSetUpTexture(uint32_t target, int32_t filter);
void* textureSetUpSlot = reinterpret_cast<void*>(&HostSetUpTexture);

void SetUpTexture(uint32_t target, int32_t filter)
{
    reinterpret_cast<void (*)(uint32_t, int32_t)>(textureSetUpSlot)(target, filter);
    GameStandInTexture record{target, 0, 0.0f};
    GlReadBoundTexture(target, record.name, record.maxAnisotropy);
    textureRecords.push_back(record);
}

static void HostSetUpTexture(uint32_t target, int32_t filter)
{
    assert(OnQueueThread());
    GlSetTextureFilter(target, filter);
}

int TextureRecordCount() { return static_cast<int>(textureRecords.size()); }

const GameStandInTexture* TextureRecordAt(int index)
{
    return index >= 0 && index < TextureRecordCount() ? &textureRecords[index] : nullptr;
}

void ResetTextureRecords() { textureRecords.clear(); }

void RQ_Command_rqSetAltRenderTarget(char*& readPointer)
{
    assert(OnQueueThread());
    const auto payload = ReadPayload<SizePayload>(readPointer);
    GlBindAltTarget(payload.width, payload.height);
}

void RQ_Command_rqFlushAltRenderTarget(char*& readPointer)
{
    assert(OnQueueThread());
    (void)readPointer;
    GlFlushAltTarget();
}

// The shadow pass draws into shadowTarget and leaves the alternative target bound with its own
// depth buffer.
void EndShadowPass()
{
    if (shadowTarget != nullptr) QueueCommand(kCommandEndShadowPass, nullptr, 0);
}

void RQ_Command_rqEndShadowPass(char*& readPointer)
{
    assert(OnQueueThread());
    (void)readPointer;
    GlRestoreAltDepth();
}

void QueueSceneDraw(uint32_t frame, const SceneCamera& camera)
{
    const ScenePayload payload{frame, RsGlobal.width, RsGlobal.height, camera};
    QueueCommand(kCommandDrawScene, &payload, sizeof payload);
}

void RQ_Command_rqDrawScene(char*& readPointer)
{
    assert(OnQueueThread());
    const auto payload = ReadPayload<ScenePayload>(readPointer);
    SceneDraw(payload.frame, payload.width, payload.height, payload.camera);
}

void QueueBackdrop(BackdropImage* image)
{
    const BackdropPayload payload{image};
    QueueCommand(kCommandSetBackdrop, &payload, sizeof payload);
}

void RQ_Command_rqSetBackdrop(char*& readPointer)
{
    assert(OnQueueThread());
    const std::unique_ptr<BackdropImage> image(ReadPayload<BackdropPayload>(readPointer).image);
    SceneSetBackdrop(image.get());
}

void QueueRenderInit() { QueueCommand(kCommandRenderInit, nullptr, 0); }

// The buffer swap: nothing is flushed since it until the frame's final flush.
void QueueFrameEnd(bool readBack)
{
    flushedSinceSwap = false;
    const uint32_t payload = readBack ? 1 : 0;
    QueueCommand(kCommandFrameEnd, &payload, sizeof payload);
}

void RQ_Command_rqFrameEnd(char*& readPointer)
{
    assert(OnQueueThread());
    if (ReadPayload<uint32_t>(readPointer) != 0) {
        FrameImage& image = LastFrameImage();
        GlReadScreen(image.pixels, image.width, image.height);
    }
}

uint32_t ViewportSenderRuns() { return viewportSenderRuns.load(std::memory_order_relaxed); }

uint32_t ViewportHandlerRuns() { return viewportHandlerRuns.load(std::memory_order_relaxed); }

void ResetViewportCounters()
{
    viewportSenderRuns.store(0, std::memory_order_relaxed);
    viewportHandlerRuns.store(0, std::memory_order_relaxed);
}
