// Trails: this frame blended with the finished image of the frame before.
#include "host/render_channel.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/passes.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "settings/effect_settings.h"

void RenderTrails()
{
    const CustomShaderHandle program = EffectPrograms.handles.trails;
    CaptureFrame();
    UseEffectProgram(program);
    SetTrailsUniforms();
    PushRenderCommand(BindTexture, kSceneCopyTexture);
    SelectTextureUnit(PrevFrameTextureUnit);
    PushRenderCommand(BindTexture, kPrevFrameTexture);
    SelectTextureUnit(DiffuseUnit);
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void SetTrailsUniforms()
{
    SetEffectUniform(EffectPrograms.handles.trails, SettingsSlot, {ReadFloat(MiscTrailsIntensity)});
}
