// The game's immediate-mode post effects: the render states and 2-D primitives that queue their
// GL work, the back buffer's surface, and the game's own speed effect, drawn at the first flush of
// the alternative target after a swap. Calls are also recorded for tests.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "exports/call_log.h"
#include "exports/host_internal.h"
#include "exports/host_symbols.h"
#include "gl/gl_post_effects.h"
#include "queue/render_queue.h"
#include "queue/render_thread.h"

namespace {

struct SizePayload {
    int32_t width, height;
};

// Longer primitives are cut: the game draws quads.
constexpr int kMaxIm2DVertices = 64;

struct Im2DPayload {
    int32_t type, count;
    int32_t width, height; // the screen the vertex pixels belong to
    RwOpenGLVertex vertices[kMaxIm2DVertices];
};

// Slot 6 of the surface operations. The back buffer is drawn into in this swap: the flush's
// once-per-swap work is done, until the next flush of the queue.
void MarkSurfaceUsed(RQSurface* surface, int buffer)
{
    (void)surface;
    (void)buffer;
    flushedSinceSwap = false;
}

constexpr RQSurfaceOperations kSurfaceOperations = {{}, &MarkSurfaceUsed};
RQSurface backBufferSurface = {&kSurfaceOperations};

// The game's own speed effect: a few amber-tinted copies of the frame, each magnified a little
// more toward the centre, from this speed on.
constexpr float kOwnEffectMinSpeed = 0.6f;
constexpr int kOwnEffectLayers = 3;
constexpr float kOwnEffectZoomStep = 0.02f; // inset per layer on every side, of the texture span
constexpr uint8_t kOwnEffectTint[3] = {255, 176, 96};

float PlayerVehicleSpeed()
{
    if (FindPlayerVehicle(-1, false) == nullptr || CCutsceneMgr::ms_running) return 0.0f;
    const CVector& speed = *FindPlayerSpeed(-1);
    return std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z);
}

void SetOwnEffectVertex(RwOpenGLVertex& vertex, float x, float y, float u, float v)
{
    vertex.x = x;
    vertex.y = y;
    vertex.z = CPostEffects::ms_imf.z;
    vertex.color[0] = kOwnEffectTint[0];
    vertex.color[1] = kOwnEffectTint[1];
    vertex.color[2] = kOwnEffectTint[2];
    vertex.color[3] = CPostEffects::m_SpeedFXAlpha;
    vertex.u = u;
    vertex.v = v;
}

void DrawOwnSpeedEffect()
{
    const auto width = static_cast<float>(RsGlobal.width);
    const auto height = static_cast<float>(RsGlobal.height);
    RwOpenGLVertex* quad = CPostEffects::ms_imf.vertices;
    CPostEffects::ImmediateModeRenderStatesStore();
    CPostEffects::ImmediateModeRenderStatesSet();
    for (int layer = 1; layer <= kOwnEffectLayers; ++layer) {
        const float inset = kOwnEffectZoomStep * static_cast<float>(layer);
        // Screen y grows downwards, texture v upwards.
        SetOwnEffectVertex(quad[0], 0.0f, 0.0f, inset, 1.0f - inset);
        SetOwnEffectVertex(quad[1], width, 0.0f, 1.0f - inset, 1.0f - inset);
        SetOwnEffectVertex(quad[2], 0.0f, height, inset, inset);
        SetOwnEffectVertex(quad[3], width, height, 1.0f - inset, inset);
        RwIm2DRenderPrimitive_BUGFIX(rwPRIMTYPETRISTRIP, quad, 4);
    }
    CPostEffects::ImmediateModeRenderStatesReStore();
}

void UpdateOwnSpeedEffect()
{
    if (CPostEffects::m_bSpeedFX && CPostEffects::m_bSpeedFXUserFlag &&
        CPostEffects::m_bSpeedFXUserFlagCurrentFrame && PlayerVehicleSpeed() >= kOwnEffectMinSpeed) {
        DrawOwnSpeedEffect();
    }
    CPostEffects::m_bSpeedFXUserFlagCurrentFrame = true;
}

} // namespace

RQRenderTarget backBufferTarget = {&backBufferSurface};

void RunPostEffectsAtFlush()
{
    if (!flushedSinceSwap || backTarget == nullptr) return;
    RQSurface* surface = backTarget->surface;
    surface->operations->markUsed(surface, 0);
    UpdateOwnSpeedEffect();
}

void CPostEffects::ImmediateModeRenderStatesStore()
{
    RecordCall("CPostEffects::ImmediateModeRenderStatesStore", {});
    QueueCommand(kCommandPostFxStore, nullptr, 0);
}

void CPostEffects::ImmediateModeRenderStatesSet()
{
    RecordCall("CPostEffects::ImmediateModeRenderStatesSet", {});
    const SizePayload payload{RsGlobal.width, RsGlobal.height};
    QueueCommand(kCommandPostFxSet, &payload, sizeof payload);
}

void CPostEffects::ImmediateModeRenderStatesReStore()
{
    RecordCall("CPostEffects::ImmediateModeRenderStatesReStore", {});
    QueueCommand(kCommandPostFxRestore, nullptr, 0);
}

// The vertices are copied: the game reuses its quad at once.
void RwIm2DRenderPrimitive_BUGFIX(RwPrimitiveType type, RwOpenGLVertex* vertices, int count)
{
    if (count <= 0 || vertices == nullptr) {
        RecordCall("RwIm2DRenderPrimitive_BUGFIX", {static_cast<float>(type), static_cast<float>(count)});
        return;
    }
    // With the first vertex's colour, which tells whose layer it is.
    const uint8_t* colour = vertices[0].color;
    RecordCall("RwIm2DRenderPrimitive_BUGFIX",
        {static_cast<float>(type), static_cast<float>(count), static_cast<float>(colour[0]),
            static_cast<float>(colour[1]), static_cast<float>(colour[2]), static_cast<float>(colour[3])});
    Im2DPayload payload{};
    payload.type = type;
    payload.count = std::min(count, kMaxIm2DVertices);
    payload.width = RsGlobal.width;
    payload.height = RsGlobal.height;
    std::copy(vertices, vertices + payload.count, payload.vertices);
    const auto size =
        static_cast<uint32_t>(offsetof(Im2DPayload, vertices) + payload.count * sizeof(RwOpenGLVertex));
    QueueCommand(kCommandIm2DPrimitive, &payload, size);
}

void RQ_Command_rqPostFxStore(char*& readPointer)
{
    assert(OnQueueThread());
    (void)readPointer;
    GlStorePostEffectStates();
}

void RQ_Command_rqPostFxSet(char*& readPointer)
{
    assert(OnQueueThread());
    const auto payload = ReadPayload<SizePayload>(readPointer);
    GlSetPostEffectStates(payload.width, payload.height);
}

void RQ_Command_rqPostFxRestore(char*& readPointer)
{
    assert(OnQueueThread());
    (void)readPointer;
    GlRestorePostEffectStates();
}

void RQ_Command_rqIm2DPrimitive(char*& readPointer)
{
    assert(OnQueueThread());
    Im2DPayload payload;
    payload.type = ReadPayload<int32_t>(readPointer);
    payload.count = ReadPayload<int32_t>(readPointer);
    payload.width = ReadPayload<int32_t>(readPointer);
    payload.height = ReadPayload<int32_t>(readPointer);
    const size_t size = static_cast<size_t>(payload.count) * sizeof(RwOpenGLVertex);
    std::memcpy(payload.vertices, readPointer, size);
    readPointer += size;
    GlDrawIm2DPrimitive(static_cast<RwPrimitiveType>(payload.type), payload.vertices, payload.count,
        payload.width, payload.height);
}
