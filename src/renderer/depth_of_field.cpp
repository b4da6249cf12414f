// Depth of field: the sharp frame, a blurred copy and the scene's depth, drawn together.
#include "host/render_channel.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_path.h"
#include "renderer/passes.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"

namespace {

BlurUniform BlurAcross(int32_t side)
{
    return {{BlurSlot, 2, {1.0f / static_cast<float>(side), 0.0f}}, nullptr};
}
BlurUniform BlurDown(int32_t side)
{
    return {{BlurSlot, 2, {0.0f, 1.0f / static_cast<float>(side)}}, nullptr};
}
// As designed, the screen size is read before each draw.
UniformValue ScreenAcross() { return BlurAcross(ScreenWidth()).value; }
UniformValue ScreenDown() { return BlurDown(ScreenHeight()).value; }

// Without blur passes the sharp frame is the blurred one, as on the path as designed.
FastTarget DofStage(FastTarget from, bool last)
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    FastTarget blurred = from;
    if (ReadBoundedInt(DofBlurPassCount) >= 1) {
        blurred = Halve(from, kBlurHalvings);
        UseEffectProgram(p.dofBlur);
        RunBlur(BlurSurface::SmallTargets, p.dofBlur, DofBlurPassCount, BlurAcross(BlurTargetWidth()),
            BlurDown(BlurTargetHeight()));
    }
    return DrawWithBlurredLayer(NextTarget(from, last), from, blurred, true, p.dof, DofUniforms);
}

// Also during a cutscene when OnlyOnCutscene is on.
bool DofSwitchedOn(const ConfigEntry* enable)
{
    return ReadSwitch(enable) ||
        (*RendererHost.CCutsceneMgr_ms_running != 0 && ReadSwitch(DofOnlyOnCutscene));
}

} // namespace

const EffectPass DepthOfFieldPass = {RenderDepthOfField, DofUniforms, DofStage, DofSwitchedOn, false};

void RenderDepthOfField()
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    CaptureFrame();

    UseEffectProgram(p.dofBlur);
    PushRenderCommand(BindTexture, kBlurTexture);
    PushRenderCommand(CopyScreen);
    RunBlur(BlurSurface::Framebuffer, p.dofBlur, DofBlurPassCount, {{}, ScreenAcross}, {{}, ScreenDown});

    UseEffectProgram(p.dof);
    PushRenderCommand(BindTexture, kSceneCopyTexture);
    SelectTextureUnit(BlurTextureUnit);
    PushRenderCommand(BindTexture, kBlurTexture);
    SelectTextureUnit(DepthTextureUnit);
    PushRenderCommand(BindTexture, kDepthTexture);
    SelectTextureUnit(DiffuseUnit);
    SetProgramUniforms(p.dof, DofUniforms());
    DrawFullscreenQuad();
    ClearEffectProgram();
}

ProgramUniforms DofUniforms()
{
    return {1, {{SettingsSlot, 3, {ReadFloat(DofFocusDistance), ReadFloat(DofNear), ReadFloat(DofFar)}}}};
}
