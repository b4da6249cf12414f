// FXAA, sharpen, colour correction and emboss: one draw each over the scene copy on unit 0.
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_path.h"
#include "renderer/passes.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"

namespace {

FastTarget FxaaStage(FastTarget from, bool last, bool /*inPixelDraw*/)
{
    const FastTarget to = NextTarget(from, last);
    DrawFrom(to, from);
    UseEffectProgram(EffectPrograms.handles.fxaa);
    SetProgramUniforms(EffectPrograms.handles.fxaa, FxaaUniforms());
    DrawFullscreenQuad();
    return to;
}

ProgramUniforms SharpenUniforms()
{
    return {2,
        {{SettingsSlot, 1, {ReadFloat(SharpenStrength)}},
            {ResolutionSlot, 2, {static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight())}}}};
}

void RenderSharpen() { RenderSingleDraw(EffectPrograms.handles.sharpen, SharpenUniforms); }

} // namespace

const EffectPass FxaaPass = {RenderFxaa, FxaaUniforms, FxaaStage, nullptr, nullptr, false};
// The per-pixel effects: on the fast path the per-pixel draw takes them.
// Neutral: a strength of 0.
const EffectPass SharpenPass = {
    RenderSharpen, SharpenUniforms, nullptr, nullptr, nullptr, true, {1, {{0, 0, 0.0f}}}};
// Neutral: brightness 0, saturation 1, contrast 1, gamma 1 and hue 0.
const EffectPass ColorCorrectionPass = {RenderColorCorrection, ColorCorrectionUniforms, nullptr, nullptr,
    nullptr, false, {5, {{0, 0, 0.0f}, {0, 1, 1.0f}, {0, 2, 1.0f}, {0, 3, 1.0f}, {1, 0, 0.0f}}}};
// Neutral: a power of 0.
const EffectPass EmbossPass = {
    RenderEmboss, EmbossUniforms, nullptr, nullptr, nullptr, true, {1, {{1, 0, 0.0f}}}};

void RenderFxaa() { RenderSingleDraw(EffectPrograms.handles.fxaa, FxaaUniforms); }

ProgramUniforms FxaaUniforms()
{
    const float width = static_cast<float>(ScreenWidth());
    const float height = static_cast<float>(ScreenHeight());
    // The shader reads only the first two components of the texel delta. A reduce of 0 gives an
    // infinite reciprocal, passed on as it is.
    return {2,
        {{TexelDeltaSlot, 3, {1.0f / width, 1.0f / height, 0.0f}},
            {SettingsSlot, 3,
                {ReadFloat(FxaaMaxSpan), 1.0f / ReadFloat(FxaaMulReduce), 1.0f / ReadFloat(FxaaMinReduce)}}}};
}

void RenderColorCorrection()
{
    RenderSingleDraw(EffectPrograms.handles.colorCorrection, ColorCorrectionUniforms);
}

ProgramUniforms ColorCorrectionUniforms()
{
    return {2,
        {{SettingsSlot, 4,
             {ReadFloat(ColorCorrectionBrightness), ReadFloat(ColorCorrectionSaturation),
                 ReadFloat(ColorCorrectionContrast), ReadFloat(ColorCorrectionGamma)}},
            {Settings1Slot, 1, {HueInTurns()}}}};
}

void RenderEmboss() { RenderSingleDraw(EffectPrograms.handles.emboss, EmbossUniforms); }

ProgramUniforms EmbossUniforms()
{
    return {2,
        {{ResolutionSlot, 2, {static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight())}},
            {SettingsSlot, 3, {ReadFloat(EmbossPower), ReadFloat(EmbossOffset), ReadFloat(EmbossAngle)}}}};
}

// The shader takes the hue in units of 1/255.
float HueInTurns() { return static_cast<float>(ReadInt(ColorCorrectionHue)) / 255.0f; }
