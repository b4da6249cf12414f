// Bloom: the darkened frame, blurred, drawn back over the scene copy.
#include "host/render_channel.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/passes.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"

// Lowered at night: only a positive balance changes it.
float BloomDarknessNow()
{
    const float balance = RendererHost.GetDayNightBalance();
    float darkness = ReadFloat(BloomDarkness);
    if (balance > 0.0f) {
        const float night = balance * ReadFloat(BloomDarknessNightAdd);
        darkness = static_cast<float>(static_cast<double>(darkness) - 0.25 * static_cast<double>(night));
    }
    return darkness;
}

void SetBloomUniforms()
{
    SetEffectUniform(
        EffectPrograms.handles.bloom, SettingsSlot, {ReadFloat(BloomPower), ReadFloat(BloomChroma)});
}

void RenderBloom()
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    CaptureFrame();

    const float darkness = BloomDarknessNow();
    UseEffectProgram(p.bloomDarken);
    SetEffectUniform(p.bloomDarken, SettingsSlot, {darkness, ReadFloat(BloomChroma)});
    DrawFullscreenQuad();
    PushRenderCommand(BindTexture, kBlurTexture);
    PushRenderCommand(CopyScreen);

    // Each half of a blur pass goes back into the blur texture, still bound on unit 0.
    const float radius = ReadFloat(BloomBlurRadius);
    UseEffectProgram(p.bloomBlur);
    if (ReadBoundedInt(BloomBlurPassCount) >= 1) {
        const float stepX = 1.0f / static_cast<float>(ScreenWidth());
        const float stepY = 1.0f / static_cast<float>(ScreenHeight());
        // Read again before each repetition: the menu may change it meanwhile.
        for (int pass = 0; pass < ReadBoundedInt(BloomBlurPassCount); ++pass) {
            SetEffectUniform(p.bloomBlur, BlurSlot, {stepX, 0.0f, radius});
            DrawFullscreenQuad();
            PushRenderCommand(CopyScreen);
            SetEffectUniform(p.bloomBlur, BlurSlot, {0.0f, stepY, radius});
            DrawFullscreenQuad();
            PushRenderCommand(CopyScreen);
        }
    }

    // Debug shows the bloom layer alone: the blur texture as both inputs.
    PushRenderCommand(BindTexture, ReadSwitch(BloomDebug) ? kBlurTexture : kSceneCopyTexture);
    SelectTextureUnit(BlurTextureUnit);
    PushRenderCommand(BindTexture, kBlurTexture);
    SelectTextureUnit(DiffuseUnit);

    UseEffectProgram(p.bloom);
    SetBloomUniforms();
    DrawFullscreenQuad();
    ClearEffectProgram();
}
