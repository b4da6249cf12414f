// Bloom: the darkened frame, blurred, drawn back over the frame.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/render_channel.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_path.h"
#include "renderer/passes.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/program_checks.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "renderer/shader_files.h"
#include "settings/effect_settings.h"

namespace {

constexpr char kDarkenFile[] = "bloom_darken.glsl";
bool layerTried = false; // game thread

UniformValue DarkenSettings() { return {SettingsSlot, 2, {BloomDarknessNow(), ReadFloat(BloomChroma)}}; }

// The frame with only its bright parts left, drawn over the target in place.
void DrawDarkened()
{
    const CustomShaderHandle program = EffectPrograms.handles.bloomDarken;
    const UniformValue settings = DarkenSettings();
    UseEffectProgram(program);
    SetProgramUniforms(program, {1, {settings}});
    DrawFullscreenQuad();
}

// One texel of a side `side` pixels long, and the radius.
BlurUniform BlurAcross(int32_t side)
{
    return {{BlurSlot, 3, {1.0f / static_cast<float>(side), 0.0f, ReadFloat(BloomBlurRadius)}}, nullptr};
}
BlurUniform BlurDown(int32_t side)
{
    return {{BlurSlot, 3, {0.0f, 1.0f / static_cast<float>(side), ReadFloat(BloomBlurRadius)}}, nullptr};
}

// bloom_blur.glsl's standard deviation of a pass at a radius of 1, in screen heights.
constexpr float kSigmaPerRadius = 1.0f / 200.0f;

// The layer's level of the chain is the darkened frame averaged in squares of its side in one draw,
// which reads each texel of the frame once and writes nothing at full size nor on the levels
// between: each texel is darkened before the average, so that a light of a pixel crosses the
// threshold as it does as designed, and the averages keep each light's energy wherever it falls
// on the texel grid (a square of 2^k texels a side is k halvings of 2 x 2). The passes
// are one pair on the level where their whole width spans one to two texels: the variances of
// Gaussian passes add, so `passes` of a radius are one of radius * sqrt(passes). The layer is
// added back by the per-pixel draw, which reads it on the blur texture's unit, unless the layer is
// to be shown alone.
bool BloomInPixelDraw(const FrameEffects& /*on*/) { return !ReadSwitch(BloomDebug); }

FastTarget BloomStage(FastTarget from, bool last, bool inPixelDraw)
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    const CustomShaderHandle layer = BloomLayerProgram();
    const UniformValue frameSize = {
        ResolutionSlot, 2, {static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight())}};
    const ProgramUniforms uniforms = {2, {DarkenSettings(), frameSize}};
    DrawFrom(ChainTarget(kLayerLevel), from);
    UseEffectProgram(layer);
    SetProgramUniforms(layer, uniforms);
    DrawFullscreenQuad();
    const int passes = ReadBoundedInt(BloomBlurPassCount);
    const float radius = ReadFloat(BloomBlurRadius) * std::sqrt(static_cast<float>(std::max(passes, 0)));
    const float sigma = radius * kSigmaPerRadius;
    const ChainBlur blur = passes >= 1 ? PlanChainBlur(sigma, sigma) : ChainBlur{kLayerLevel, 1.0f};
    HalveOnChain(kLayerLevel, blur.level);
    if (passes >= 1) {
        BlurOnChain(blur.level, p.bloomBlur, 1, {BlurSlot, 3, {1.0f, 0.0f, radius * blur.share}},
            {BlurSlot, 3, {0.0f, 1.0f, radius * blur.share}});
    }
    if (inPixelDraw) return from;
    return DrawWithBlurredLayer(
        NextTarget(from, last), BlurTarget, BlurTarget, false, p.bloom, BloomUniforms);
}

bool BloomSwitchedOn(const ConfigEntry* enable)
{
    return ReadSwitch(enable) && RendererHost.GetDayNightBalance != nullptr;
}

} // namespace

// Neutral: a power of 0, a chroma of 1 (the layer's own colours).
const EffectPass BloomPass = {RenderBloom, BloomUniforms, BloomStage, BloomInPixelDraw, BloomSwitchedOn,
    false, {2, {{0, 0, 0.0f}, {0, 1, 1.0f}}}, [] { return BloomLayerProgram() != nullptr; }};

bool BloomLayerTexts(std::string& vertex, std::string& fragment)
{
    const ShaderSection vertexStage = ReadShaderSection(kDarkenFile, ShaderStage::Vertex);
    const ShaderSection fragmentStage = ReadShaderSection(kDarkenFile, ShaderStage::Fragment);
    const bool read = vertexStage.text != nullptr && fragmentStage.text != nullptr;
    if (read) {
        vertex = vertexStage.text;
        fragment = "#define BLOCK " + std::to_string(1 << kLayerLevel) + "\n" + fragmentStage.text;
    }
    free(vertexStage.buffer);
    free(fragmentStage.buffer);
    return read;
}

CustomShaderHandle BloomLayerProgram()
{
    return CheckedLateProgram(layerTried, kBloomLayerPlace, kDarkenFile, BloomLayerTexts);
}

void SetBloomLayerProgram(CustomShaderHandle program)
{
    SetCheckedLateProgram(layerTried, kBloomLayerPlace, program);
}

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

ProgramUniforms BloomUniforms()
{
    return {1, {{SettingsSlot, 2, {ReadFloat(BloomPower), ReadFloat(BloomChroma)}}}};
}

void RenderBloom()
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    CaptureFrame();

    DrawDarkened();
    PushRenderCommand(BindTexture, kBlurTexture);
    PushRenderCommand(CopyScreen);

    // Each half of a blur pass goes back into the blur texture, still bound on unit 0.
    UseEffectProgram(p.bloomBlur);
    RunBlur(p.bloomBlur, BloomBlurPassCount, BlurAcross(ScreenWidth()), BlurDown(ScreenHeight()));

    // Debug shows the bloom layer alone: the blur texture as both inputs.
    PushRenderCommand(BindTexture, ReadSwitch(BloomDebug) ? kBlurTexture : kSceneCopyTexture);
    SelectTextureUnit(BlurTextureUnit);
    PushRenderCommand(BindTexture, kBlurTexture);
    SelectTextureUnit(DiffuseUnit);

    UseEffectProgram(p.bloom);
    SetProgramUniforms(p.bloom, BloomUniforms());
    DrawFullscreenQuad();
    ClearEffectProgram();
}
