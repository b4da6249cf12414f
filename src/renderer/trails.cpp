// Trails: this frame blended with the finished image of the frame before.
#include "host/render_channel.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/frame_targets.h"
#include "renderer/passes.h"
#include "settings/effect_settings.h"

// Captures the frame, then draws a fullscreen quad through the trails program, with the scene copy
// and the previous frame on separate texture units and the intensity setting as a uniform.
void RenderTrails()
{
    const CustomShaderHandle program = EffectPrograms.trails;
    CaptureFrame();
    UseEffectProgram(program);
    SetTrailsUniforms();
    PushRenderCommand(BindTexture, kSceneCopyTexture);
    SelectTextureUnit(PrevFrameTextureUnit);
    PushRenderCommand(BindTexture, kPrevFrameTexture);
    // Later texture binds would otherwise replace the previous frame on its unit.
    SelectTextureUnit(DiffuseUnit);
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void SetTrailsUniforms()
{
    SetEffectUniform(EffectPrograms.trails, SettingsSlot, {ReadFloat(MiscTrailsIntensity)});
}
