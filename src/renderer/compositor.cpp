#include "renderer/compositor.h"

#include <initializer_list>

#include "host/host_symbols.h"
#include "host/render_channel.h"
#include "host/thread_check.h"
#include "renderer/effect_programs.h"
#include "renderer/frame_targets.h"
#include "renderer/passes.h"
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

void ComposeFrame(void* arg)
{
    ExpectGameThread(__func__);
    // The host's own call that this site stands for.
    host::emu_CustomShaderSet(arg);

    const EffectProgramHandles& p = EffectPrograms.handles;
    if (ReadSwitch(FxaaEnable) && ProgramsExist({p.fxaa})) RenderFxaa();
    const bool dof =
        ReadSwitch(DofEnable) || (*host::CCutsceneMgr_ms_running != 0 && ReadSwitch(DofOnlyOnCutscene));
    if (dof && ProgramsExist({p.dofBlur, p.dof})) RenderDepthOfField();
    if (ReadSwitch(BloomEnable) && host::GetDayNightBalance != nullptr &&
        ProgramsExist({p.bloomDarken, p.bloomBlur, p.bloom}))
        RenderBloom();
    if (ReadSwitch(ColorCorrectionEnable) && ProgramsExist({p.colorCorrection})) RenderColorCorrection();
    if (ReadSwitch(VignetteEnable) && ProgramsExist({p.vignette})) RenderVignette();
    if (ReadSwitch(EmbossEnable) && ProgramsExist({p.emboss})) RenderEmboss();
    if (ReadSwitch(MiscTrails) && ProgramsExist({p.trails})) {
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
    SetEffectUniform(
        EffectPrograms.handles.vignette, SettingsSlot, {ReadFloat(VignettePower), ReadFloat(VignetteAspect)});
    DrawFullscreenQuad();
    ClearEffectProgram();
}
