#include "speedblur/speed_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/build_check.h"
#include "host/hook_table.h"
#include "host/host_layout.h"
#include "host/host_symbols.h"
#include "modframe/aml.h"
#include "modframe/log.h"
#include "modframe/modinfo.h"
#include "settings/effect_settings.h"

namespace {

// Resolved once at set-up, since their addresses never change and a missing one must be known
// before the hook is placed; the values behind them are read at every use.
void (*CPostEffects_ImmediateModeRenderStatesReStore)() = nullptr;
void (*CPostEffects_ImmediateModeRenderStatesStore)() = nullptr;
void (*CPostEffects_ImmediateModeRenderStatesSet)() = nullptr;
PostEffectsImfView* CPostEffects_ms_imf = nullptr;
uint8_t* CPostEffects_m_SpeedFXAlpha = nullptr;
uint32_t* backTarget = nullptr; // holds the address of a RenderTargetView, or 0
uint8_t* flushedSinceSwap = nullptr;
uint8_t* CPostEffects_m_bSpeedFX = nullptr;
uint8_t* CPostEffects_m_bSpeedFXTestMode = nullptr;
uint8_t* CPostEffects_m_bSpeedFXUserFlag = nullptr;
uint8_t* CPostEffects_m_bSpeedFXUserFlagCurrentFrame = nullptr;
float* CPostEffects_m_fSpeedFXManualSpeedCurrentFrame = nullptr;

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
    const auto* vehicle = static_cast<const VehicleView*>(host::FindPlayerVehicle(-1, false));
    // A manual speed, the test mode's included, suppresses the blur.
    if (*CPostEffects_m_fSpeedFXManualSpeedCurrentFrame != 0.0f) return;
    if (vehicle == nullptr) return;
    if (vehicle->kindCode >= kFirstUnblurredKind && vehicle->kindCode <= kLastUnblurredKind) return;

    if (vehicle->kindCode == kForwardDriveKind && (vehicle->driveFlags & kForwardDriveFlag) != 0 &&
        vehicle->driveGate < 0.0f) {
        const MatrixView& matrix = *HostPointer<const MatrixView>(vehicle->matrix);
        const float f = vehicle->velocity[0] * matrix.direction[0] +
            vehicle->velocity[1] * matrix.direction[1] + vehicle->velocity[2] * matrix.direction[2];
        if (f > 0.2f) {
            // Drawn even during a cutscene.
            DrawSpeedBlur(std::clamp(2.0f * f * (1.0f + vehicle->speedScale), 0.0f, 1.0f));
            return;
        }
    }

    if (*host::CCutsceneMgr_ms_running != 0) return;
    const float* s = host::FindPlayerSpeed(-1);
    DrawSpeedBlur(std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
}

} // namespace

void SetUpSpeedBlur()
{
    bool found = host::Resolve(CPostEffects_ImmediateModeRenderStatesReStore,
        "_ZN12CPostEffects32ImmediateModeRenderStatesReStoreEv");
    found &= host::Resolve(
        CPostEffects_ImmediateModeRenderStatesStore, "_ZN12CPostEffects30ImmediateModeRenderStatesStoreEv");
    found &= host::Resolve(
        CPostEffects_ImmediateModeRenderStatesSet, "_ZN12CPostEffects28ImmediateModeRenderStatesSetEv");
    found &= host::Resolve(CPostEffects_ms_imf, "_ZN12CPostEffects6ms_imfE");
    found &= host::Resolve(CPostEffects_m_SpeedFXAlpha, "_ZN12CPostEffects14m_SpeedFXAlphaE");

    // Read once: a later change takes effect at the next start. The entry stays with the store.
    const ConfigEntry* speedFX = BindSetting(SpeedFXSetting);
    if (speedFX == nullptr || ReadInt(speedFX) == 0) return;

    found &= host::Resolve(backTarget, "backTarget");
    found &= host::Resolve(flushedSinceSwap, "flushedSinceSwap");
    found &= host::Resolve(CPostEffects_m_bSpeedFX, "_ZN12CPostEffects10m_bSpeedFXE");
    found &= host::Resolve(CPostEffects_m_bSpeedFXTestMode, "_ZN12CPostEffects18m_bSpeedFXTestModeE");
    found &= host::Resolve(CPostEffects_m_bSpeedFXUserFlag, "_ZN12CPostEffects18m_bSpeedFXUserFlagE");
    found &= host::Resolve(
        CPostEffects_m_bSpeedFXUserFlagCurrentFrame, "_ZN12CPostEffects30m_bSpeedFXUserFlagCurrentFrameE");
    found &= host::Resolve(CPostEffects_m_fSpeedFXManualSpeedCurrentFrame,
        "_ZN12CPostEffects33m_fSpeedFXManualSpeedCurrentFrameE");
    // Resolved by the renderer's set-up.
    found &= host::RsGlobal != nullptr && host::TheCamera != nullptr &&
        host::CCutsceneMgr_ms_running != nullptr && host::FindPlayerVehicle != nullptr &&
        host::FindPlayerSpeed != nullptr && host::RwIm2DRenderPrimitive_BUGFIX != nullptr;
    void* flush = host::FindHostSymbol("_Z24emu_FlushAltRenderTargetv");
    if (!found || flush == nullptr) {
        LogError("Speed blur left out: the host lacks a symbol it needs");
        return;
    }
    // It reads the build's own record layouts and calls a virtual slot of the back target: on a
    // build the check did not pass, those are other data.
    if (!HostBuildMatches) {
        LogError("Speed blur left out: the host library is not the build this mod was made for");
        return;
    }
    aml->HookFunction(flush, reinterpret_cast<void*>(OnFlushAltRenderTarget),
        reinterpret_cast<void**>(&OldFlushAltRenderTarget));
}

void OnFlushAltRenderTarget()
{
    const uint32_t target = *backTarget;
    const uint8_t flushed = *flushedSinceSwap;
    if (flushed != 0) {
        // Without a back target only the call through it is skipped: the blur does not need it.
        if (target != 0) CallBackTargetSlot(target);
        UpdateSpeedBlur();
    }
    OldFlushAltRenderTarget();
}

void UpdateSpeedBlur()
{
    if (*CPostEffects_m_bSpeedFXTestMode != 0) *CPostEffects_m_fSpeedFXManualSpeedCurrentFrame = 1.0f;
    if (*CPostEffects_m_bSpeedFX != 0 && *CPostEffects_m_bSpeedFXUserFlag != 0 &&
        *CPostEffects_m_bSpeedFXUserFlagCurrentFrame != 0)
        BlurPlayerVehicle();
    *CPostEffects_m_bSpeedFXUserFlagCurrentFrame = 1;
}

void DrawSpeedBlur(float speed)
{
    PostEffectsImfView& imf = *CPostEffects_ms_imf;
    const float screenWidth = static_cast<float>(host::ScreenWidth());
    const float screenHeight = static_cast<float>(host::ScreenHeight());
    imf.uMin = 0.5f / screenWidth;
    imf.vMin = 0.5f / screenHeight;
    imf.uMax = (screenWidth + 0.5f) / screenWidth;
    imf.vMax = (screenHeight + 0.5f) / screenHeight;

    const CameraView& camera = *host::TheCamera;
    const int32_t mode = camera.cams[camera.activeCam].mode;

    const SpeedBlurLevel* level = ChooseLevel(speed);
    if (level == nullptr) return;
    int32_t step = level->zoomStep;
    int32_t jitter = level->jitter;
    const bool oneSided = mode == kCameraModeRightFixed || mode == kCameraModeLeftFixed;
    if (oneSided) {
        step /= 2;
        jitter = 0;
    }

    CPostEffects_ImmediateModeRenderStatesStore();
    CPostEffects_ImmediateModeRenderStatesSet();

    float jx = 0.0f;
    float jy = 0.0f;
    if (jitter >= 1) {
        const float r1 = static_cast<float>(std::rand()) * kRandScale;
        const float r2 = static_cast<float>(std::rand()) * kRandScale;
        const float shake = static_cast<float>(jitter) / 250.0f;
        jx = shake * imf.uMax * r1;
        jy = shake * imf.vMax * r2;
    }
    const float insetStepU = imf.uMax * static_cast<float>(step) / 400.0f;
    const float insetStepV = imf.vMax * static_cast<float>(step) / 400.0f;

    float a = 0.0f;
    float b = 0.0f;
    for (int32_t layer = 1; layer <= level->layers; ++layer) {
        a += insetStepU;
        b += insetStepV;
        const float aLeft = mode == kCameraModeLeftFixed ? 0.0f : a;
        const float aRight = mode == kCameraModeRightFixed ? 0.0f : a;
        const float bBoth = oneSided ? 0.0f : b;

        const float width = static_cast<float>(host::ScreenWidth());
        const float height = static_cast<float>(host::ScreenHeight());
        const uint8_t alpha = *CPostEffects_m_SpeedFXAlpha;
        const float z = imf.z;
        const float uLeft = imf.uMin + aLeft + jx;
        const float uRight = imf.uMax - aRight - jx;
        const float vTop = imf.vMax - bBoth - jx; // the top row shakes with jx too
        const float vBottom = imf.vMin + bBoth + jy;
        SetVertex(imf.vertices[0], 0.0f, 0.0f, z, alpha, uLeft, vTop);
        SetVertex(imf.vertices[1], width, 0.0f, z, alpha, uRight, vTop);
        SetVertex(imf.vertices[2], 0.0f, height, z, alpha, uLeft, vBottom);
        SetVertex(imf.vertices[3], width, height, z, alpha, uRight, vBottom);
        host::RwIm2DRenderPrimitive_BUGFIX(kTriangleStrip, imf.vertices, 4);
    }

    const float restU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float restV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        imf.vertices[i].u = restU[i];
        imf.vertices[i].v = restV[i];
    }
    CPostEffects_ImmediateModeRenderStatesReStore();
}
