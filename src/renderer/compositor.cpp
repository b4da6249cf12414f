#include "renderer/compositor.h"

#include <initializer_list>

#include "host/render_channel.h"
#include "host/thread_check.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_path.h"
#include "renderer/passes.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"

namespace {

// A program whose shader file could not be used stays absent for the whole run, and every pass
// that draws with it is left out.
bool ProgramsExist(std::initializer_list<CustomShaderHandle> programs)
{
    for (CustomShaderHandle program : programs) {
        if (program == nullptr) return false;
    }
    return true;
}

} // namespace

FrameEffects EffectsOfFrame()
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    FrameEffects on{};
    on.fxaa = ReadSwitch(FxaaEnable) && ProgramsExist({p.fxaa});
    const bool dof = ReadSwitch(DofEnable) ||
        (*RendererHost.CCutsceneMgr_ms_running != 0 && ReadSwitch(DofOnlyOnCutscene));
    on.dof = dof && ProgramsExist({p.dofBlur, p.dof});
    on.bloom = ReadSwitch(BloomEnable) && RendererHost.GetDayNightBalance != nullptr &&
        ProgramsExist({p.bloomDarken, p.bloomBlur, p.bloom});
    on.colorCorrection = ReadSwitch(ColorCorrectionEnable) && ProgramsExist({p.colorCorrection});
    on.vignette = ReadSwitch(VignetteEnable) && ProgramsExist({p.vignette});
    on.emboss = ReadSwitch(EmbossEnable) && ProgramsExist({p.emboss});
    on.trails = ReadSwitch(MiscTrails) && ProgramsExist({p.trails});
    return on;
}

void ComposeFrame(void* arg)
{
    ExpectGameThread(__func__);
    // The host's own call that this site stands for.
    RendererHost.emu_CustomShaderSet(arg);

    const FrameEffects on = EffectsOfFrame();
    // Until the fast path's targets exist at this screen size, the frame runs as designed.
    if (ReadSwitch(MiscFastPath) && ComposeFastFrame(on)) return;
    if (on.fxaa) RenderFxaa();
    if (on.dof) RenderDepthOfField();
    if (on.bloom) RenderBloom();
    if (on.colorCorrection) RenderColorCorrection();
    if (on.vignette) RenderVignette();
    if (on.emboss) RenderEmboss();
    if (on.trails) {
        RenderTrails();
        // Kept for the next frame's trails, with this frame's trails in it.
        PushRenderCommand(BindTexture, kPrevFrameTexture);
        PushRenderCommand(CopyScreen);
    }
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
