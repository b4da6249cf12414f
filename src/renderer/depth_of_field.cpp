// Depth of field: the sharp frame, a blurred copy and the scene's depth, drawn together.
#include <cmath>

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

// DOF_blur.glsl's standard deviation of a pass, in screen heights.
constexpr float kBlurSigma = 1.15f / 100.0f;

// The passes run on the level of the chain where one spans one to two texels, each step a share
// of a texel so that with the chain's own averaging the blurred copy spreads as designed. Without
// blur passes the sharp frame is the blurred one, as on the path as designed. The composite is
// the first part of the per-pixel draw, the blurred copy kept aside for it, unless bloom runs:
// bloom's bright layer is taken from depth of field's result (from the sharp frame, the distant
// detail that depth of field blurs away would cross bloom's threshold).
bool DofInPixelDraw(const FrameEffects& on)
{
    return ReadBoundedInt(DofBlurPassCount) >= 1 && !on[EffectId::Bloom];
}

FastTarget DofStage(FastTarget from, bool last, bool inPixelDraw)
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    FastTarget blurred = from;
    const int passes = ReadBoundedInt(DofBlurPassCount);
    if (passes >= 1) {
        const ChainBlur blur = PlanChainBlur(kBlurSigma, kBlurSigma * std::sqrt(static_cast<float>(passes)));
        DownTheChain(from, blur.level);
        BlurOnChain(blur.level, p.dofBlur, passes, {BlurSlot, 2, {blur.share, 0.0f}},
            {BlurSlot, 2, {0.0f, blur.share}});
        blurred = BlurTarget;
    }
    if (inPixelDraw) {
        PushRenderCommand(ScaleTarget, BlurTarget, KeptLayerTarget);
        return from;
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

const EffectPass DepthOfFieldPass = {
    RenderDepthOfField, DofUniforms, DofStage, DofInPixelDraw, DofSwitchedOn, true};

void RenderDepthOfField()
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    CaptureFrame();

    UseEffectProgram(p.dofBlur);
    PushRenderCommand(BindTexture, kBlurTexture);
    PushRenderCommand(CopyScreen);
    RunBlur(p.dofBlur, DofBlurPassCount, {{}, ScreenAcross}, {{}, ScreenDown});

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
