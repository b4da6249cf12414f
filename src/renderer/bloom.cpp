// Bloom: the darkened frame, blurred, drawn back over the frame.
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

// The frame with only its bright parts left: as designed over the framebuffer, on the fast path
// from `halved` into the blur's target.
void DrawDarkened(const FastTarget* halved)
{
    const CustomShaderHandle program = EffectPrograms.handles.bloomDarken;
    const float darkness = BloomDarknessNow();
    if (halved != nullptr) DrawFrom(BlurTarget, *halved);
    UseEffectProgram(program);
    SetEffectUniform(program, SettingsSlot, {darkness, ReadFloat(BloomChroma)});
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

// The frame is halved down to the blur's size on the way, and darkened in the last halving: the
// darkening reads the frame between texels, through linear filtering.
FastTarget BloomStage(FastTarget from, bool last)
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    const FastTarget halved = Halve(from, kBlurHalvings - 1);
    DrawDarkened(&halved);
    if (ReadBoundedInt(BloomBlurPassCount) >= 1) {
        UseEffectProgram(p.bloomBlur);
        RunBlur(BlurSurface::SmallTargets, p.bloomBlur, BloomBlurPassCount, BlurAcross(BlurTargetWidth()),
            BlurDown(BlurTargetHeight()));
    }

    return DrawWithBlurredLayer(NextTarget(from, last), ReadSwitch(BloomDebug) ? BlurTarget : from,
        BlurTarget, false, p.bloom, BloomUniforms);
}

bool BloomSwitchedOn(const ConfigEntry* enable)
{
    return ReadSwitch(enable) && RendererHost.GetDayNightBalance != nullptr;
}

} // namespace

const EffectPass BloomPass = {RenderBloom, BloomUniforms, BloomStage, BloomSwitchedOn, false};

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

    DrawDarkened(nullptr);
    PushRenderCommand(BindTexture, kBlurTexture);
    PushRenderCommand(CopyScreen);

    // Each half of a blur pass goes back into the blur texture, still bound on unit 0.
    UseEffectProgram(p.bloomBlur);
    RunBlur(BlurSurface::Framebuffer, p.bloomBlur, BloomBlurPassCount, BlurAcross(ScreenWidth()),
        BlurDown(ScreenHeight()));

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
