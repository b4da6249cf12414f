// Trails: this frame blended with the finished image of the frame before.
#include "host/render_channel.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/passes.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "settings/effect_settings.h"

// A per-pixel effect: on the fast path the per-pixel draw takes it.
// Neutral: an intensity of 0.
const EffectPass TrailsPass = {
    RenderTrails, TrailsUniforms, nullptr, nullptr, nullptr, false, {1, {{0, 0, 0.0f}}}};

void RenderTrails()
{
    const CustomShaderHandle program = EffectPrograms.handles.trails;
    CaptureFrame();
    UseEffectProgram(program);
    SetProgramUniforms(program, TrailsUniforms());
    PushRenderCommand(BindTexture, kSceneCopyTexture);
    SelectTextureUnit(PrevFrameTextureUnit);
    PushRenderCommand(BindTexture, kPrevFrameTexture);
    SelectTextureUnit(DiffuseUnit);
    DrawFullscreenQuad();
    ClearEffectProgram();
}

ProgramUniforms TrailsUniforms() { return {1, {{SettingsSlot, 1, {ReadFloat(MiscTrailsIntensity)}}}}; }

void KeepFrame()
{
    PushRenderCommand(BindTexture, kPrevFrameTexture);
    PushRenderCommand(CopyScreen);
}
