// Resolves the host symbols of the channel and the renderer in their fixed order and places the
// hooks of both. This is the one place that names replacements from several subsystems.
#include "host/setup.h"

#include "host/build_check.h"
#include "host/hook_table.h"
#include "host/host_symbols.h"
#include "host/render_channel.h"
#include "modframe/aml.h"
#include "modframe/log.h"
#include "modframe/modinfo.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/frame_targets.h"
#include "renderer/texture_filtering.h"
#include "settings/effect_settings.h"

void* OldRQTargetViewport = nullptr;
void* OldRQRenderTargetViewport = nullptr;
void (*OldSetAltRenderTarget)(int, int) = nullptr;
void (*OldRQInit)(char*&) = nullptr;
void (*OldShaderCompileFailed)(const char*) = nullptr;
void* OldCustomShaderSetCall = nullptr;
void (*OldShaderSelect)(void*) = nullptr;
void (*OldTextureSetup)(uint32_t, uint32_t) = nullptr;
void (*OldReattachDepth)() = nullptr;
void (*OldFlushAltRenderTarget)() = nullptr;

namespace {

template <typename Fn> void* Code(Fn function) { return reinterpret_cast<void*>(function); }

template <typename Fn> void** OldSlot(Fn& old) { return reinterpret_cast<void**>(&old); }

} // namespace

void SetUpRenderChannel()
{
    bool found = host::Resolve(host::OS_MutexRelease, "_Z15OS_MutexReleasePv");
    found &= host::Resolve(host::OS_MutexObtain, "_Z14OS_MutexObtainPv");
    found &= host::Resolve(host::RenderQueue_Process, "_ZN11RenderQueue7ProcessEv");
    found &= host::Resolve(host::RenderQueue_Flush, "_ZN11RenderQueue5FlushEv");
    found &= host::Resolve(host::renderQueue, "renderQueue");
    // Both hook targets are found before either hook is placed: the dispatcher must never see a
    // host-format packet 29, nor the host handler one of the mod's.
    void* handler = host::FindHostSymbol("_Z27RQ_Command_rqTargetViewportRPc");
    void* sender = host::FindHostSymbol("_ZN14RQRenderTarget8ViewportEiijj");
    if (!found || handler == nullptr || sender == nullptr) {
        LogError("Render channel left out: the host lacks a symbol it needs; effects are off");
        return;
    }
    if (const char* mismatch = CheckHostBuild()) {
        LogError("Host library is not the build this mod was made for (%s); effects are off", mismatch);
        return;
    }
    HostBuildMatches = true;
    aml->HookFunction(handler, Code(DispatchRenderCommand), &OldRQTargetViewport);
    aml->HookFunction(sender, Code(OnRenderTargetViewport), &OldRQRenderTargetViewport);
    RenderChannelReady = true;
}

void SetUpRenderer()
{
    BindEffectSettings();

    // In the table's order. The speed blur and the menu use some of these too, and check them.
    bool found = host::Resolve(host::RsGlobal, "RsGlobal");
    host::Resolve(host::TheCamera, "TheCamera");
    found &= host::Resolve(host::CCutsceneMgr_ms_running, "_ZN12CCutsceneMgr10ms_runningE");
    host::Resolve(host::CTimer_m_snTimeInMilliseconds, "_ZN6CTimer22m_snTimeInMillisecondsE");
    host::Resolve(host::FindPlayerVehicle, "_Z17FindPlayerVehicleib");
    host::Resolve(host::FindPlayerSpeed, "_Z15FindPlayerSpeedi");
    host::Resolve(host::RwIm2DRenderPrimitive_BUGFIX,
        "_Z28RwIm2DRenderPrimitive_BUGFIX15RwPrimitiveTypeP14RwOpenGLVertexi");
    found &= host::Resolve(host::emu_CustomShaderSet, "_Z19emu_CustomShaderSetPv");
    found &= host::Resolve(host::emu_CustomShaderCreate, "_Z22emu_CustomShaderCreatePKcS0_");
    found &= host::Resolve(host::emu_CustomShaderUniform, "_Z23emu_CustomShaderUniformPvjiPf");
    found &= host::Resolve(host::emu_glBegin, "_Z11emu_glBeginj");
    found &= host::Resolve(host::emu_glEnd, "_Z9emu_glEndv");
    found &= host::Resolve(host::SetTargetCoords, "_Z15SetTargetCoordsb");
    // Only bloom needs the day/night balance; without it bloom alone is left out.
    host::Resolve(host::GetDayNightBalance, "_Z18GetDayNightBalancev");

    if (!RenderChannelReady || !EffectSettingsBound() || !found) {
        LogError("Renderer left out: effects are off");
        return;
    }

    // A hooked function the host does not export is left alone (its lookup logged the name).
    if (void* setAltRenderTarget = host::FindHostSymbol("_Z22emu_SetAltRenderTargetii"))
        aml->HookFunction(setAltRenderTarget, Code(OnSetAltRenderTarget), OldSlot(OldSetAltRenderTarget));
    if (void* rqInit = host::FindHostSymbol("_Z17RQ_Command_rqInitRPc"))
        aml->HookFunction(rqInit, Code(OnRenderInit), OldSlot(OldRQInit));
    aml->HookCallSite(reinterpret_cast<void*>(pGame + kShaderCompileFailedCall), Code(OnShaderCompileFailed),
        OldSlot(OldShaderCompileFailed));
    aml->HookCallSite(
        reinterpret_cast<void*>(pGame + kCustomShaderSetCall), Code(ComposeFrame), &OldCustomShaderSetCall);
    aml->HookPointer(reinterpret_cast<void*>(pGame + kShaderSelectPointer), Code(OnShaderSelected),
        OldSlot(OldShaderSelect));
    aml->HookFunction(reinterpret_cast<void*>(pGame + kTextureSetupFunction), Code(OnTextureSetup),
        OldSlot(OldTextureSetup));
    auto* reattachPointer = reinterpret_cast<void*>(pGame + kReattachDepthPointer);
    aml->HookPointer(reattachPointer, Code(ReattachDepthHook), OldSlot(OldReattachDepth));
}
