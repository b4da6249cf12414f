// Depth of field: the sharp scene copy, a blurred copy and the scene's depth, drawn together.
#include "host/render_channel.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/passes.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"

void RenderDepthOfField()
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    CaptureFrame();

    UseEffectProgram(p.dofBlur);
    PushRenderCommand(BindTexture, kBlurTexture);
    PushRenderCommand(CopyScreen);
    // The pass count and the screen size are read in every repetition.
    for (int pass = 0; pass < ReadBoundedInt(DofBlurPassCount); ++pass) {
        SetEffectUniform(p.dofBlur, BlurSlot, {1.0f / static_cast<float>(ScreenWidth()), 0.0f});
        DrawFullscreenQuad();
        PushRenderCommand(CopyScreen);
        SetEffectUniform(p.dofBlur, BlurSlot, {0.0f, 1.0f / static_cast<float>(ScreenHeight())});
        DrawFullscreenQuad();
        PushRenderCommand(CopyScreen);
    }

    UseEffectProgram(p.dof);
    PushRenderCommand(BindTexture, kSceneCopyTexture);
    SelectTextureUnit(BlurTextureUnit);
    PushRenderCommand(BindTexture, kBlurTexture);
    SelectTextureUnit(DepthTextureUnit);
    PushRenderCommand(BindTexture, kDepthTexture);
    SelectTextureUnit(DiffuseUnit);
    SetDofUniforms();
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void SetDofUniforms()
{
    SetEffectUniform(EffectPrograms.handles.dof, SettingsSlot,
        {ReadFloat(DofFocusDistance), ReadFloat(DofNear), ReadFloat(DofFar)});
}
