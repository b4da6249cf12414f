// FXAA, colour correction and emboss: one draw each over the scene copy on unit 0.
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/passes.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"

void RenderFxaa()
{
    const CustomShaderHandle program = EffectPrograms.handles.fxaa;
    CaptureFrame();
    UseEffectProgram(program);
    SetFxaaUniforms();
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void SetFxaaUniforms()
{
    const CustomShaderHandle program = EffectPrograms.handles.fxaa;
    const float width = static_cast<float>(ScreenWidth());
    const float height = static_cast<float>(ScreenHeight());
    // The shader reads only the first two components.
    SetEffectUniform(program, TexelDeltaSlot, {1.0f / width, 1.0f / height, 0.0f});
    // A reduce of 0 gives an infinite reciprocal, passed on as it is.
    SetEffectUniform(program, SettingsSlot,
        {ReadFloat(FxaaMaxSpan), 1.0f / ReadFloat(FxaaMulReduce), 1.0f / ReadFloat(FxaaMinReduce)});
}

void RenderColorCorrection()
{
    const CustomShaderHandle program = EffectPrograms.handles.colorCorrection;
    CaptureFrame();
    UseEffectProgram(program);
    SetColorCorrectionUniforms();
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void SetColorCorrectionUniforms()
{
    const CustomShaderHandle program = EffectPrograms.handles.colorCorrection;
    SetEffectUniform(program, SettingsSlot,
        {ReadFloat(ColorCorrectionBrightness), ReadFloat(ColorCorrectionSaturation),
            ReadFloat(ColorCorrectionContrast), ReadFloat(ColorCorrectionGamma)});
    SetEffectUniform(program, Settings1Slot, {HueInTurns()});
}

void RenderEmboss()
{
    const CustomShaderHandle program = EffectPrograms.handles.emboss;
    CaptureFrame();
    UseEffectProgram(program);
    SetEmbossUniforms();
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void SetEmbossUniforms()
{
    const CustomShaderHandle program = EffectPrograms.handles.emboss;
    SetEffectUniform(
        program, ResolutionSlot, {static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight())});
    SetEffectUniform(
        program, SettingsSlot, {ReadFloat(EmbossPower), ReadFloat(EmbossOffset), ReadFloat(EmbossAngle)});
}

// The shader takes the hue in units of 1/255.
float HueInTurns() { return static_cast<float>(ReadInt(ColorCorrectionHue)) / 255.0f; }
