// FXAA, colour correction and emboss: one draw each over the scene copy on unit 0.
#include "host/host_symbols.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/passes.h"
#include "settings/effect_settings.h"

void RenderFxaa()
{
    const CustomShaderHandle program = EffectPrograms.fxaa;
    CaptureFrame();
    UseEffectProgram(program);
    SetFxaaUniforms();
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void SetFxaaUniforms()
{
    const CustomShaderHandle program = EffectPrograms.fxaa;
    const float width = static_cast<float>(host::ScreenWidth());
    const float height = static_cast<float>(host::ScreenHeight());
    // The shader reads only the first two components.
    SetEffectUniform(program, TexelDeltaSlot, {1.0f / width, 1.0f / height, 0.0f});
    // A reduce of 0 gives an infinite reciprocal, passed on as it is.
    SetEffectUniform(program, SettingsSlot,
        {ReadFloat(FxaaMaxSpan), 1.0f / ReadFloat(FxaaMulReduce), 1.0f / ReadFloat(FxaaMinReduce)});
}

void RenderColorCorrection()
{
    const CustomShaderHandle program = EffectPrograms.colorCorrection;
    CaptureFrame();
    UseEffectProgram(program);
    SetColorCorrectionUniforms();
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void SetColorCorrectionUniforms()
{
    const CustomShaderHandle program = EffectPrograms.colorCorrection;
    SetEffectUniform(program, SettingsSlot,
        {ReadFloat(ColorCorrectionBrightness), ReadFloat(ColorCorrectionSaturation),
            ReadFloat(ColorCorrectionContrast), ReadFloat(ColorCorrectionGamma)});
    SetEffectUniform(program, Settings1Slot, {HueInTurns()});
}

void RenderEmboss()
{
    const CustomShaderHandle program = EffectPrograms.emboss;
    CaptureFrame();
    UseEffectProgram(program);
    SetEmbossUniforms();
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void SetEmbossUniforms()
{
    const CustomShaderHandle program = EffectPrograms.emboss;
    SetEffectUniform(program, ResolutionSlot,
        {static_cast<float>(host::ScreenWidth()), static_cast<float>(host::ScreenHeight())});
    SetEffectUniform(
        program, SettingsSlot, {ReadFloat(EmbossPower), ReadFloat(EmbossOffset), ReadFloat(EmbossAngle)});
}

// The shader takes the hue in units of 1/255.
float HueInTurns() { return static_cast<float>(ReadInt(ColorCorrectionHue)) / 255.0f; }
