// The start-up steps of OnModLoad after the log and the host library: they resolve the host
// symbols of each subsystem in their fixed order and place every hook. This is the one place that
// names replacements from several subsystems.
#include "wiring/setup.h"

#include "host/build_check.h"
#include "host/hook_table.h"
#include "host/host_symbols.h"
#include "menu/menu_model.h"
#include "modframe/aml.h"
#include "modframe/log_texts.h"
#include "modframe/modinfo.h"
#include "renderer/command_hooks.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/render_thread/dispatch.h"
#include "renderer/render_thread/texture_filtering.h"
#include "settings/effect_settings.h"
#include "speedblur/speed_blur.h"

namespace {

template <typename Fn> void* Code(Fn function) { return reinterpret_cast<void*>(function); }

template <typename Fn> void** OldSlot(Fn& old) { return reinterpret_cast<void**>(&old); }

} // namespace

bool SetUpRenderChannel()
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
        logline::RenderChannelLeftOut();
        return false;
    }
    char mismatch[kHostBuildReasonBytes];
    if (!CheckHostBuild(mismatch)) {
        logline::OtherHostBuild(mismatch);
        return false;
    }
    HostBuildMatches = true;
    aml->HookFunction(handler, Code(DispatchRenderCommand), &Hooks.oldRQTargetViewport);
    aml->HookFunction(sender, Code(OnRenderTargetViewport), &Hooks.oldRQRenderTargetViewport);
    return true;
}

void SetUpRenderer(bool channelReady)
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

    if (!channelReady || !EffectSettingsBound() || !found) {
        logline::RendererLeftOut();
        return;
    }

    // A hooked function the host does not export is left alone (its lookup logged the name).
    if (void* setAltRenderTarget = host::FindHostSymbol("_Z22emu_SetAltRenderTargetii"))
        aml->HookFunction(
            setAltRenderTarget, Code(OnSetAltRenderTarget), OldSlot(Hooks.oldSetAltRenderTarget));
    if (void* rqInit = host::FindHostSymbol("_Z17RQ_Command_rqInitRPc"))
        aml->HookFunction(rqInit, Code(OnRenderInit), OldSlot(Hooks.oldRQInit));
    aml->HookCallSite(reinterpret_cast<void*>(pGame + kShaderCompileFailedCall), Code(OnShaderCompileFailed),
        OldSlot(Hooks.oldShaderCompileFailed));
    aml->HookCallSite(reinterpret_cast<void*>(pGame + kCustomShaderSetCall), Code(ComposeFrame),
        &Hooks.oldCustomShaderSetCall);
    aml->HookPointer(reinterpret_cast<void*>(pGame + kShaderSelectPointer), Code(OnShaderSelected),
        OldSlot(Hooks.oldShaderSelect));
    aml->HookFunction(reinterpret_cast<void*>(pGame + kTextureSetupFunction), Code(OnTextureSetup),
        OldSlot(Hooks.oldTextureSetup));
    auto* reattachPointer = reinterpret_cast<void*>(pGame + kReattachDepthPointer);
    aml->HookPointer(reattachPointer, Code(ReattachDepthHook), OldSlot(Hooks.oldReattachDepth));
}

void SetUpSpeedBlur()
{
    if (void* flush = PrepareSpeedBlur())
        aml->HookFunction(flush, Code(OnFlushAltRenderTarget), OldSlot(Hooks.oldFlushAltRenderTarget));
}

void SetUpMenu()
{
    if (void* render2dStuff = PrepareMenu())
        aml->HookFunction(render2dStuff, Code(MenuRender2dStuff), OldSlot(Menu.hostRender2dStuff));
}
