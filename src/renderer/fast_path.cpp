#include "renderer/fast_path.h"

#include "host/render_channel.h"
#include "modframe/log_texts.h"
#include "renderer/effect_programs.h"
#include "renderer/passes.h"
#include "renderer/render_thread/fast_targets.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "renderer/shader_files.h"
#include "settings/effect_settings.h"

std::atomic<CustomShaderHandle> CombinedProgram{nullptr};

namespace {

bool combinedTried = false; // game thread

bool MakeCombinedProgram()
{
    if (CombinedProgram.load(std::memory_order_relaxed) != nullptr) return true;
    if (combinedTried) return false;
    combinedTried = true;
    const CustomShaderHandle program = CompileEffectShader(kCombinedShaderFile);
    if (program == nullptr) {
        FastPathFailed.store(true, std::memory_order_release);
        logline::FastPathProgramMissing(kCombinedShaderFile);
        return false;
    }
    CombinedProgram.store(program, std::memory_order_release);
    return true;
}

FastTarget Other(FastTarget target) { return target == FullTargetA ? FullTargetB : FullTargetA; }

// The draws that follow go into `target` and read `source` on the active unit.
void DrawFrom(FastTarget target, FastTarget source) { PushRenderCommand(DrawInto, target, source); }

void BindOnUnit(TextureUnit unit, FastTarget target)
{
    SelectTextureUnit(unit);
    PushRenderCommand(BindTarget, target);
}

// Halves `from` `halvings` times along the chain; the last target reached.
FastTarget Halve(FastTarget from, int halvings)
{
    FastTarget at = from;
    for (int halving = 1; halving <= halvings; ++halving) {
        const auto to = static_cast<FastTarget>(FullTargetB + halving);
        PushRenderCommand(Downsample, at, to);
        at = to;
    }
    return at;
}

// One texel of the blur's target across and down: the blurs read every texel within reach.
float StepAcross() { return 1.0f / static_cast<float>(FastTargetSide(BlurTarget, ScreenWidth())); }
float StepDown() { return 1.0f / static_cast<float>(FastTargetSide(BlurTarget, ScreenHeight())); }

// Blurs BlurTarget with the full-size blur's programs and settings. Their width is a share of the
// target's height, which is the screen's share too, so the blur reaches as far on screen as on the
// path as designed.
template <int N>
void BlurSmallTarget(CustomShaderHandle program, int passes, const float (&across)[N], const float (&down)[N])
{
    if (passes < 1) return;
    UseEffectProgram(program);
    for (int pass = 0; pass < passes; ++pass) {
        DrawFrom(BlurSwapTarget, BlurTarget);
        SetEffectUniform(program, BlurSlot, across);
        DrawFullscreenQuad();
        DrawFrom(BlurTarget, BlurSwapTarget);
        SetEffectUniform(program, BlurSlot, down);
        DrawFullscreenQuad();
    }
}

FastTarget FxaaStage(FastTarget from, bool last)
{
    const FastTarget to = last ? HostTarget : Other(from);
    DrawFrom(to, from);
    UseEffectProgram(EffectPrograms.handles.fxaa);
    SetFxaaUniforms();
    DrawFullscreenQuad();
    return to;
}

// Without blur passes the sharp frame is the blurred one, as on the path as designed.
FastTarget DofStage(FastTarget from, bool last)
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    const int passes = ReadBoundedInt(DofBlurPassCount);
    FastTarget blurred = from;
    if (passes >= 1) {
        blurred = Halve(from, kBlurHalvings);
        BlurSmallTarget(p.dofBlur, passes, {StepAcross(), 0.0f}, {0.0f, StepDown()});
    }
    const FastTarget to = last ? HostTarget : Other(from);
    DrawFrom(to, from);
    BindOnUnit(BlurTextureUnit, blurred);
    SelectTextureUnit(DepthTextureUnit);
    PushRenderCommand(BindTexture, kDepthTexture);
    SelectTextureUnit(DiffuseUnit);
    UseEffectProgram(p.dof);
    SetDofUniforms();
    DrawFullscreenQuad();
    return to;
}

// The frame is halved down to the blur's size on the way, and darkened in the last halving: the
// darkening reads the frame between texels, through linear filtering.
FastTarget BloomStage(FastTarget from, bool last)
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    const FastTarget halved = Halve(from, kBlurHalvings - 1);
    const float darkness = BloomDarknessNow();
    DrawFrom(BlurTarget, halved);
    UseEffectProgram(p.bloomDarken);
    SetEffectUniform(p.bloomDarken, SettingsSlot, {darkness, ReadFloat(BloomChroma)});
    DrawFullscreenQuad();

    const float radius = ReadFloat(BloomBlurRadius);
    BlurSmallTarget(p.bloomBlur, ReadBoundedInt(BloomBlurPassCount), {StepAcross(), 0.0f, radius},
        {0.0f, StepDown(), radius});

    const FastTarget to = last ? HostTarget : Other(from);
    DrawFrom(to, ReadSwitch(BloomDebug) ? BlurTarget : from);
    BindOnUnit(BlurTextureUnit, BlurTarget);
    SelectTextureUnit(DiffuseUnit);
    UseEffectProgram(p.bloom);
    SetBloomUniforms();
    DrawFullscreenQuad();
    return to;
}

int PixelEffectCount(const FrameEffects& on)
{
    return on.colorCorrection + on.vignette + on.emboss + on.trails;
}

void UseCombinedProgram(const FrameEffects& on)
{
    const CustomShaderHandle program = CombinedProgram.load(std::memory_order_relaxed);
    UseEffectProgram(program);
    if (on.colorCorrection) {
        SetEffectUniform(program, SettingsSlot,
            {ReadFloat(ColorCorrectionBrightness), ReadFloat(ColorCorrectionSaturation),
                ReadFloat(ColorCorrectionContrast), ReadFloat(ColorCorrectionGamma)});
    } else {
        SetEffectUniform(program, SettingsSlot, {0.0f, 1.0f, 1.0f, 1.0f});
    }
    SetEffectUniform(program, Settings1Slot,
        {on.colorCorrection ? HueInTurns() : 0.0f, on.vignette ? ReadFloat(VignettePower) : 0.0f,
            on.vignette ? ReadFloat(VignetteAspect) : 1.0f,
            on.trails ? ReadFloat(MiscTrailsIntensity) : 0.0f});
    SetEffectUniform(
        program, ResolutionSlot, {static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight())});
    if (on.emboss) {
        SetEffectUniform(program, TexelDeltaSlot,
            {ReadFloat(EmbossPower), ReadFloat(EmbossOffset), ReadFloat(EmbossAngle)});
    } else {
        SetEffectUniform(program, TexelDeltaSlot, {0.0f, 0.0f, 0.0f});
    }
}

// Colour correction, vignette, emboss and trails in one draw into the host's framebuffer: with one
// of them on, its own program; with more, the combined one, which gives the effects that are off
// their neutral settings (a GPU that does not branch pays for those too).
void PixelStage(FastTarget from, const FrameEffects& on)
{
    DrawFrom(HostTarget, from);
    if (on.trails) {
        SelectTextureUnit(PrevFrameTextureUnit);
        PushRenderCommand(BindTexture, kPrevFrameTexture);
        SelectTextureUnit(DiffuseUnit);
    }
    const EffectProgramHandles& p = EffectPrograms.handles;
    struct Single {
        bool on;
        CustomShaderHandle program;
        void (*setUniforms)();
    };
    const Single singles[] = {{on.colorCorrection, p.colorCorrection, SetColorCorrectionUniforms},
        {on.vignette, p.vignette, SetVignetteUniforms}, {on.emboss, p.emboss, SetEmbossUniforms},
        {on.trails, p.trails, SetTrailsUniforms}};
    if (PixelEffectCount(on) == 1) {
        for (const Single& single : singles) {
            if (!single.on) continue;
            UseEffectProgram(single.program);
            single.setUniforms();
        }
    } else {
        UseCombinedProgram(on);
    }
    DrawFullscreenQuad();
    if (on.trails) {
        // Kept for the next frame's trails, with this frame's trails in it.
        PushRenderCommand(BindTexture, kPrevFrameTexture);
        PushRenderCommand(CopyScreen);
    }
}

} // namespace

bool ComposeFastFrame(const FrameEffects& on)
{
    const bool pixel = PixelEffectCount(on) > 0;
    int stages = on.fxaa + on.dof + on.bloom + pixel;
    if (stages == 0) return true;
    if (FastPathFailed.load(std::memory_order_acquire)) return false;
    if (PixelEffectCount(on) > 1 && !MakeCombinedProgram()) return false;
    PushRenderCommand(StartFastFrame);
    if (FastTargetsSize.load(std::memory_order_acquire) != PackedSize(ScreenWidth(), ScreenHeight()))
        return false;

    // The one copy of the host's framebuffer; from here on each stage draws into the next target,
    // the last one into the host's framebuffer.
    PushRenderCommand(BindTarget, FullTargetA);
    PushRenderCommand(CopyScreen);
    FastTarget at = FullTargetA;
    if (on.fxaa) at = FxaaStage(at, --stages == 0);
    if (on.dof) at = DofStage(at, --stages == 0);
    if (on.bloom) at = BloomStage(at, --stages == 0);
    if (pixel) PixelStage(at, on);
    ClearEffectProgram();
    return true;
}
