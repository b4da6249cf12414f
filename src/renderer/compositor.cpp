#include "renderer/compositor.h"

#include "host/host_symbols.h"
#include "host/render_channel.h"
#include "host/thread_check.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_path.h"
#include "renderer/frame_targets.h"
#include "renderer/gpu_timers.h"
#include "renderer/passes.h"
#include "settings/effect_settings.h"

namespace {

// The switch of one effect, with its own rules.
bool SwitchedOn(EffectId effect, const ConfigEntry* entry)
{
    switch (effect) {
    case EffectId::dof:
        return ReadSwitch(entry) || (*host::CCutsceneMgr_ms_running != 0 && ReadSwitch(DofOnlyOnCutscene));
    case EffectId::bloom:
        return ReadSwitch(entry) && host::GetDayNightBalance != nullptr;
    case EffectId::fxaa:
    case EffectId::colorCorrection:
    case EffectId::vignette:
    case EffectId::emboss:
    case EffectId::trails:
        return ReadSwitch(entry);
    case EffectId::Count:
    case EffectId::none:
        break;
    }
    return false;
}

void ComposeDesignedFrame(const FrameEffects& on)
{
    for (int effect = 0; effect < kEffectCount; ++effect) {
        if (!on.on[effect]) continue;
        TimeNext(static_cast<GpuTimer>(effect));
        PassOf(static_cast<EffectId>(effect)).render();
    }
    if (on[EffectId::trails]) KeepFrame();
}

} // namespace

FrameEffects EffectsOfFrame()
{
    FrameEffects on{};
    // A program whose shader file could not be used stays absent for the whole run, and every pass
    // that draws with it is left out.
#define LV_EFFECT_SWITCH(id, entry, kind, page, label)                                                       \
    on.on[static_cast<int>(EffectId::id)] =                                                                  \
        SwitchedOn(EffectId::id, entry) && EffectProgramsExist(EffectId::id);
    LV_EFFECTS(LV_EFFECT_SWITCH)
#undef LV_EFFECT_SWITCH
    return on;
}

void ComposeFrame(void* arg)
{
    ExpectGameThread(__func__);
    // The host's own call that this site stands for.
    host::emu_CustomShaderSet(arg);

    const FrameEffects on = EffectsOfFrame();
    StartFrameTiming();
    // Until the fast path's targets exist at this screen size, the frame runs as designed.
    if (!ReadSwitch(MiscFastPath) || !ComposeFastFrame(on)) ComposeDesignedFrame(on);
    EndFrameTiming();
}

void KeepFrame()
{
    PushRenderCommand(BindTexture, kPrevFrameTexture);
    PushRenderCommand(CopyScreen);
}

EffectPass PassOf(EffectId effect)
{
    switch (effect) {
    case EffectId::fxaa:
        return {RenderFxaa, SetFxaaUniforms};
    case EffectId::dof:
        return {RenderDepthOfField, SetDofUniforms};
    case EffectId::bloom:
        return {RenderBloom, SetBloomUniforms};
    case EffectId::colorCorrection:
        return {RenderColorCorrection, SetColorCorrectionUniforms};
    case EffectId::vignette:
        return {RenderVignette, SetVignetteUniforms};
    case EffectId::emboss:
        return {RenderEmboss, SetEmbossUniforms};
    case EffectId::trails:
        return {RenderTrails, SetTrailsUniforms};
    case EffectId::Count:
    case EffectId::none:
        break;
    }
    return {nullptr, nullptr};
}

void CaptureFrame()
{
    PushRenderCommand(BindTexture, kSceneCopyTexture);
    PushRenderCommand(CopyScreen);
}

void RenderVignette()
{
    CaptureFrame();
    UseEffectProgram(EffectPrograms.handles.vignette);
    SetVignetteUniforms();
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void SetVignetteUniforms()
{
    SetEffectUniform(
        EffectPrograms.handles.vignette, SettingsSlot, {ReadFloat(VignettePower), ReadFloat(VignetteAspect)});
}
