#include "speedblur/speed_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/build_check.h"
#include "host/hook_table.h"
#include "host/host_layout.h"
#include "host/host_symbols.h"
#include "host/thread_check.h"
#include "modframe/log_texts.h"
#include "modframe/modinfo.h"
#include "settings/effect_settings.h"

namespace {

// Resolved once at set-up, since their addresses never change and a missing one must be known
// before the hook is placed; the values behind them are read at every use.
struct SpeedBlurHostSymbols {
    LV_HOST_RECORD(SpeedBlur)
} Host = {};

// Camera modes in which each layer is stretched from one side only, without shake.
constexpr int32_t kCameraModeRightFixed = 1;
constexpr int32_t kCameraModeLeftFixed = 2;

// Vehicle kinds: the forward-drive case, and the range that never gets the blur.
constexpr int32_t kForwardDriveKind = 0;
constexpr int32_t kFirstUnblurredKind = 3;
constexpr int32_t kLastUnblurredKind = 6;

constexpr int kTriangleStrip = 4;
constexpr float kRandScale = 0x1p-31f; // rand() ranges over 0 to 2^31 - 1

// The drawing stores the host's render states before its first layer and restores them after the
// last, so every row must draw at least one layer.
constexpr bool EveryLevelDrawsALayer()
{
    for (const SpeedBlurLevel& level : SpeedBlurLevels) {
        if (level.layers < 1) return false;
    }
    return true;
}
static_assert(EveryLevelDrawsALayer());

const SpeedBlurLevel* ChooseLevel(float speed)
{
    for (int row = kSpeedBlurLevelCount - 1; row >= 0; --row) {
        if (SpeedBlurLevels[row].minSpeed <= speed) return &SpeedBlurLevels[row];
    }
    return nullptr;
}

void SetVertex(RwOpenGLVertexView& vertex, float x, float y, float z, uint8_t alpha, float u, float v)
{
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.red = 255;
    vertex.green = 255;
    vertex.blue = 255;
    vertex.alpha = alpha;
    vertex.u = u;
    vertex.v = v;
}

void CallBackTargetSlot(uint32_t target)
{
    const uint32_t object = HostPointer<RenderTargetView>(target)->object;
    const uint32_t* vtable = HostPointer<uint32_t>(HostPointer<PolymorphicView>(object)->vtable);
    auto* operation =
        reinterpret_cast<void (*)(void*, int)>(static_cast<uintptr_t>(vtable[kBackTargetFlushSlot]));
    operation(HostPointer<void>(object), 0);
}

// The vehicle and speed part of UpdateSpeedBlur, run only while the host's switches allow it.
void BlurPlayerVehicle()
{
    const auto* vehicle = static_cast<const VehicleView*>(Host.FindPlayerVehicle(-1, false));
    // A manual speed, the test mode's included, suppresses the blur.
    if (*Host.CPostEffects_m_fSpeedFXManualSpeedCurrentFrame != 0.0f) return;
    if (vehicle == nullptr) return;
    if (vehicle->kindCode >= kFirstUnblurredKind && vehicle->kindCode <= kLastUnblurredKind) return;

    if (vehicle->kindCode == kForwardDriveKind && (vehicle->driveFlags & kForwardDriveFlag) != 0 &&
        vehicle->driveGate < 0.0f) {
        const MatrixView& matrix = *HostPointer<const MatrixView>(vehicle->matrix);
        const float forwardSpeed = vehicle->velocity[0] * matrix.direction[0] +
            vehicle->velocity[1] * matrix.direction[1] + vehicle->velocity[2] * matrix.direction[2];
        if (forwardSpeed > 0.2f) {
            // Drawn even during a cutscene.
            DrawSpeedBlur(std::clamp(2.0f * forwardSpeed * (1.0f + vehicle->speedScale), 0.0f, 1.0f));
            return;
        }
    }

    if (*Host.CCutsceneMgr_ms_running != 0) return;
    const float* velocity = Host.FindPlayerSpeed(-1);
    DrawSpeedBlur(
        std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]));
}

} // namespace

void* PrepareSpeedBlur()
{
    bool found = LV_HOST_RESOLVE(SpeedBlur, Host, HostPhase::AtSetUp);

    // Read once: a later change takes effect at the next start. The entry stays with the store.
    const ConfigEntry* speedFX = BindSetting(SpeedFXSetting);
    if (speedFX == nullptr || ReadInt(speedFX) == 0) return nullptr;

    found &= LV_HOST_RESOLVE(SpeedBlur, Host, HostPhase::WhenOn);
    void* flush = host::FindHostSymbol(HostSymbol::SpeedBlur_emu_FlushAltRenderTarget);
    if (!found || flush == nullptr) {
        logline::SpeedBlurLeftOut();
        return nullptr;
    }
    // It reads the build's own record layouts and calls a virtual slot of the back target: on a
    // build the check did not pass, those are other data.
    if (!HostBuildMatches) {
        logline::SpeedBlurOtherBuild();
        return nullptr;
    }
    return flush;
}

void OnFlushAltRenderTarget()
{
    ExpectGameThread(__func__);
    const uint32_t target = *Host.backTarget;
    const uint8_t flushed = *Host.flushedSinceSwap;
    if (flushed != 0) {
        // Without a back target only the call through it is skipped: the blur does not need it.
        if (target != 0) CallBackTargetSlot(target);
        UpdateSpeedBlur();
    }
    Hooks.oldFlushAltRenderTarget();
}

void UpdateSpeedBlur()
{
    if (*Host.CPostEffects_m_bSpeedFXTestMode != 0)
        *Host.CPostEffects_m_fSpeedFXManualSpeedCurrentFrame = 1.0f;
    if (*Host.CPostEffects_m_bSpeedFX != 0 && *Host.CPostEffects_m_bSpeedFXUserFlag != 0 &&
        *Host.CPostEffects_m_bSpeedFXUserFlagCurrentFrame != 0)
        BlurPlayerVehicle();
    *Host.CPostEffects_m_bSpeedFXUserFlagCurrentFrame = 1;
}

namespace {

// The frame copy's texture bounds, half a texel in from each edge of the screen.
void SetTextureBounds(PostEffectsImfView& imf)
{
    const float screenWidth = static_cast<float>(host::ScreenWidth(Host.RsGlobal));
    const float screenHeight = static_cast<float>(host::ScreenHeight(Host.RsGlobal));
    imf.uMin = 0.5f / screenWidth;
    imf.vMin = 0.5f / screenHeight;
    imf.uMax = (screenWidth + 0.5f) / screenWidth;
    imf.vMax = (screenHeight + 0.5f) / screenHeight;
}

// A level as the camera mode draws it: the one-sided modes halve the zoom and do not shake.
struct LayerShape {
    int32_t zoomStep;
    int32_t jitter;
    bool oneSided;
};

LayerShape ShapeOf(const SpeedBlurLevel& level, int32_t cameraMode)
{
    const bool oneSided = cameraMode == kCameraModeRightFixed || cameraMode == kCameraModeLeftFixed;
    if (oneSided) return {level.zoomStep / 2, 0, true};
    return {level.zoomStep, level.jitter, false};
}

// This frame's random shake, in texture units.
struct Shake {
    float u;
    float v;
};

Shake RandomShake(int32_t jitter, const PostEffectsImfView& imf)
{
    if (jitter < 1) return {0.0f, 0.0f};
    const float r1 = static_cast<float>(std::rand()) * kRandScale;
    const float r2 = static_cast<float>(std::rand()) * kRandScale;
    const float scale = static_cast<float>(jitter) / 250.0f;
    return {scale * imf.uMax * r1, scale * imf.vMax * r2};
}

// One full-screen layer showing the frame copy inset by `insetU` and `insetV` on the sides that
// the camera mode stretches.
void DrawLayer(PostEffectsImfView& imf, int32_t cameraMode, const LayerShape& shape, float insetU,
    float insetV, Shake shake)
{
    const float insetLeft = cameraMode == kCameraModeLeftFixed ? 0.0f : insetU;
    const float insetRight = cameraMode == kCameraModeRightFixed ? 0.0f : insetU;
    const float insetVertical = shape.oneSided ? 0.0f : insetV;

    const float width = static_cast<float>(host::ScreenWidth(Host.RsGlobal));
    const float height = static_cast<float>(host::ScreenHeight(Host.RsGlobal));
    const uint8_t alpha = *Host.CPostEffects_m_SpeedFXAlpha;
    const float z = imf.z;
    const float uLeft = imf.uMin + insetLeft + shake.u;
    const float uRight = imf.uMax - insetRight - shake.u;
    const float vTop = imf.vMax - insetVertical - shake.u; // the top row shakes with the horizontal shake
    const float vBottom = imf.vMin + insetVertical + shake.v;
    SetVertex(imf.vertices[0], 0.0f, 0.0f, z, alpha, uLeft, vTop);
    SetVertex(imf.vertices[1], width, 0.0f, z, alpha, uRight, vTop);
    SetVertex(imf.vertices[2], 0.0f, height, z, alpha, uLeft, vBottom);
    SetVertex(imf.vertices[3], width, height, z, alpha, uRight, vBottom);
    Host.RwIm2DRenderPrimitive_BUGFIX(kTriangleStrip, imf.vertices, 4);
}

// The vertices' texture coordinates as the host keeps them between its own draws.
void RestoreTextureCoordinates(PostEffectsImfView& imf)
{
    const float restU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float restV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        imf.vertices[i].u = restU[i];
        imf.vertices[i].v = restV[i];
    }
}

} // namespace

void DrawSpeedBlur(float speed)
{
    PostEffectsImfView& imf = *Host.CPostEffects_ms_imf;
    SetTextureBounds(imf);

    const CameraView& camera = *Host.TheCamera;
    const int32_t cameraMode = camera.cams[camera.activeCam].mode;
    const SpeedBlurLevel* level = ChooseLevel(speed);
    if (level == nullptr) return;
    const LayerShape shape = ShapeOf(*level, cameraMode);

    Host.CPostEffects_ImmediateModeRenderStatesStore();
    Host.CPostEffects_ImmediateModeRenderStatesSet();

    const Shake shake = RandomShake(shape.jitter, imf);
    const float insetStepU = imf.uMax * static_cast<float>(shape.zoomStep) / 400.0f;
    const float insetStepV = imf.vMax * static_cast<float>(shape.zoomStep) / 400.0f;
    float insetU = 0.0f;
    float insetV = 0.0f;
    for (int32_t layer = 1; layer <= level->layers; ++layer) {
        insetU += insetStepU;
        insetV += insetStepV;
        DrawLayer(imf, cameraMode, shape, insetU, insetV, shake);
    }

    RestoreTextureCoordinates(imf);
    Host.CPostEffects_ImmediateModeRenderStatesReStore();
}
