// The start-up steps of OnModLoad after the log and the host library: they resolve the host
// symbols of each subsystem in their fixed order and place every hook. This is the one place that
// names replacements from several subsystems.
#include "wiring/setup.h"

#include "host/build_check.h"
#include "host/hook_table.h"
#include "host/host_symbols.h"
#include "host/render_channel.h"
#include "menu/menu_model.h"
#include "modframe/aml.h"
#include "modframe/log_texts.h"
#include "modframe/modinfo.h"
#include "renderer/command_hooks.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/render_thread/dispatch.h"
#include "renderer/render_thread/renderer_host.h"
#include "renderer/render_thread/texture_filtering.h"
#include "settings/effect_settings.h"
#include "speedblur/speed_blur.h"

namespace {

template <typename Fn> void* Code(Fn function) { return reinterpret_cast<void*>(function); }

template <typename Fn> void** OldSlot(Fn& old) { return reinterpret_cast<void**>(&old); }

} // namespace

bool SetUpRenderChannel()
{
    const bool found = ResolveChannelHost();
    // Both hook targets are found before either hook is placed: the dispatcher must never see a
    // host-format packet 29, nor the host handler one of the mod's.
    void* handler = host::FindHostSymbol(HostSymbol::Channel_RQ_Command_rqTargetViewport);
    void* sender = host::FindHostSymbol(HostSymbol::Channel_RQRenderTarget_Viewport);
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

    const bool found = ResolveRendererHost();

    if (!channelReady || !EffectSettingsBound() || !found) {
        logline::RendererLeftOut();
        return;
    }

    // A hooked function the host does not export is left alone (its lookup logged the name).
    if (void* setAltRenderTarget = host::FindHostSymbol(HostSymbol::Renderer_emu_SetAltRenderTarget))
        aml->HookFunction(
            setAltRenderTarget, Code(OnSetAltRenderTarget), OldSlot(Hooks.oldSetAltRenderTarget));
    if (void* rqInit = host::FindHostSymbol(HostSymbol::Renderer_RQ_Command_rqInit))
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
