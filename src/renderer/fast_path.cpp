#include "renderer/fast_path.h"

#include "host/host_symbols.h"
#include "host/render_channel.h"
#include "modframe/log_texts.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_targets.h"
#include "renderer/frame_targets.h"
#include "renderer/gpu_timers.h"
#include "renderer/passes.h"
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
    LateProgramMade(program);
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
float StepAcross() { return 1.0f / static_cast<float>(FastTargetSide(BlurTarget, host::ScreenWidth())); }
float StepDown() { return 1.0f / static_cast<float>(FastTargetSide(BlurTarget, host::ScreenHeight())); }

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

// The effects of the one per-pixel draw: the table's per-pixel rows, in its order.
int PixelEffectCount(const FrameEffects& on)
{
    int count = 0;
    for (int effect = 0; effect < kEffectCount; ++effect)
        count += EffectRows[effect].kind == StageKind::PerPixel && on.on[effect];
    return count;
}

// The stage of an effect that draws a stage of its own; null for the per-pixel ones.
using FastStage = FastTarget (*)(FastTarget from, bool last);
FastStage FastStageOf(EffectId effect)
{
    switch (effect) {
    case EffectId::fxaa:
        return FxaaStage;
    case EffectId::dof:
        return DofStage;
    case EffectId::bloom:
        return BloomStage;
    case EffectId::colorCorrection:
    case EffectId::vignette:
    case EffectId::emboss:
    case EffectId::trails:
    case EffectId::Count:
    case EffectId::none:
        break;
    }
    return nullptr;
}

// The per-pixel draw's timer: its one effect's, or the combined program's.
GpuTimer PixelTimer(const FrameEffects& on)
{
    if (PixelEffectCount(on) > 1) return TimerCombined;
    for (int effect = 0; effect < kEffectCount; ++effect) {
        if (EffectRows[effect].kind == StageKind::PerPixel && on.on[effect]) return static_cast<GpuTimer>(effect);
    }
    return TimerCombined;
}

// The first stage's timer, which the stage's target making and frame copy count for.
GpuTimer FirstStageTimer(const FrameEffects& on)
{
    for (int effect = 0; effect < kEffectCount; ++effect) {
        if (on.on[effect] && FastStageOf(static_cast<EffectId>(effect)) != nullptr)
            return static_cast<GpuTimer>(effect);
    }
    return PixelTimer(on);
}

void UseCombinedProgram(const FrameEffects& on)
{
    const CustomShaderHandle program = CombinedProgram.load(std::memory_order_relaxed);
    UseEffectProgram(program);
    const bool colorCorrection = on[EffectId::colorCorrection];
    const bool vignette = on[EffectId::vignette];
    const bool emboss = on[EffectId::emboss];
    const bool trails = on[EffectId::trails];
    if (colorCorrection) {
        SetEffectUniform(program, SettingsSlot,
            {ReadFloat(ColorCorrectionBrightness), ReadFloat(ColorCorrectionSaturation),
                ReadFloat(ColorCorrectionContrast), ReadFloat(ColorCorrectionGamma)});
    } else {
        SetEffectUniform(program, SettingsSlot, {0.0f, 1.0f, 1.0f, 1.0f});
    }
    SetEffectUniform(program, Settings1Slot,
        {colorCorrection ? HueInTurns() : 0.0f, vignette ? ReadFloat(VignettePower) : 0.0f,
            vignette ? ReadFloat(VignetteAspect) : 1.0f, trails ? ReadFloat(MiscTrailsIntensity) : 0.0f});
    SetEffectUniform(program, ResolutionSlot,
        {static_cast<float>(host::ScreenWidth()), static_cast<float>(host::ScreenHeight())});
    if (emboss) {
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
    if (on[EffectId::trails]) {
        SelectTextureUnit(PrevFrameTextureUnit);
        PushRenderCommand(BindTexture, kPrevFrameTexture);
        SelectTextureUnit(DiffuseUnit);
    }
    if (PixelEffectCount(on) == 1) {
        for (const ProgramRow& row : ProgramRows) {
            if (row.effect == EffectId::none || !on[row.effect] ||
                EffectRows[static_cast<int>(row.effect)].kind != StageKind::PerPixel)
                continue;
            UseEffectProgram(EffectPrograms.handles.*ProgramHandleOf[&row - ProgramRows]);
            PassOf(row.effect).setUniforms();
        }
    } else {
        UseCombinedProgram(on);
    }
    DrawFullscreenQuad();
    if (on[EffectId::trails]) KeepFrame();
}

} // namespace

bool ComposeFastFrame(const FrameEffects& on)
{
    const bool pixel = PixelEffectCount(on) > 0;
    int stages = pixel;
    for (int effect = 0; effect < kEffectCount; ++effect)
        stages += on.on[effect] && FastStageOf(static_cast<EffectId>(effect)) != nullptr;
    if (stages == 0) return true;
    if (FastPathFailed.load(std::memory_order_acquire)) return false;
    if (PixelEffectCount(on) > 1 && !MakeCombinedProgram()) return false;
    // The targets' making and the one copy of the host's framebuffer are timed with the first
    // stage, which they serve.
    const GpuTimer first = FirstStageTimer(on);
    const auto timeStage = [first](GpuTimer timer) {
        if (timer != first) TimeNext(timer);
    };
    TimeNext(first);
    PushRenderCommand(StartFastFrame);
    if (FastTargetsSize.load(std::memory_order_acquire) !=
        PackedSize(host::ScreenWidth(), host::ScreenHeight()))
        return false;

    // From here on each stage draws into the next target, the last one into the host's framebuffer.
    PushRenderCommand(BindTarget, FullTargetA);
    PushRenderCommand(CopyScreen);
    FastTarget at = FullTargetA;
    for (int effect = 0; effect < kEffectCount; ++effect) {
        const FastStage stage = FastStageOf(static_cast<EffectId>(effect));
        if (!on.on[effect] || stage == nullptr) continue;
        timeStage(static_cast<GpuTimer>(effect));
        at = stage(at, --stages == 0);
    }
    if (pixel) {
        timeStage(PixelTimer(on));
        PixelStage(at, on);
    }
    ClearEffectProgram();
    return true;
}
