#include "renderer/fast_path.h"

#include <algorithm>
#include <cmath>

#include "host/render_channel.h"
#include "renderer/effect_programs.h"
#include "renderer/frame_timing.h"
#include "renderer/passes.h"
#include "renderer/per_pixel.h"
#include "renderer/render_thread/fast_targets.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"

FastTarget NextTarget(FastTarget from, bool last)
{
    if (last) return HostTarget;
    return from == FullTargetA ? FullTargetB : FullTargetA;
}

void DrawFrom(FastTarget target, FastTarget source) { PushRenderCommand(DrawInto, target, source); }

void BindOnUnit(TextureUnit unit, FastTarget target)
{
    SelectTextureUnit(unit);
    PushRenderCommand(BindTarget, target);
}

void DownTheChain(FastTarget from, int level)
{
    PushRenderCommand(ScaleTarget, from, ChainTarget(1));
    HalveOnChain(1, level);
}

void HalveOnChain(int from, int level)
{
    for (int halving = from + 1; halving <= level; ++halving)
        PushRenderCommand(ScaleTarget, ChainTarget(halving - 1), ChainTarget(halving));
}

void UpTheChain(int level)
{
    for (int at = level; at > kLayerLevel; --at)
        PushRenderCommand(ScaleTarget, ChainTarget(at), ChainTarget(at - 1));
}

ChainBlur PlanChainBlur(float levelSigma, float wholeSigma)
{
    const float height = static_cast<float>(ScreenHeight());
    // 2^level <= the blur's width in pixels < 2^(level + 1).
    int level = kLayerLevel;
    while (level < kChainLevels && levelSigma * height >= static_cast<float>(2u << level)) ++level;
    // The chain's own spread in screen pixels squared: a halving from level k averages texels 2^k
    // apart (4^k / 4); a linear-filtered step up from level k, and the final draw's read of the
    // layer, spread it by about 4^k / 3 (a tent alone would be 4^k / 6; the third is what matches
    // the reach of a lamp's glow on the path as designed from radius 1 to 20). Summed: over k
    // below the level, and over k from kLayerLevel to the level.
    const auto fourTo = [](int power) { return static_cast<float>(1u << (2 * power)); };
    const float spread = (fourTo(level) - 1.0f) / 12.0f + (fourTo(level + 1) - fourTo(kLayerLevel)) / 9.0f;
    const float whole = wholeSigma * height;
    const float left = whole > 0.0f ? 1.0f - spread / (whole * whole) : 0.0f;
    return {level, std::sqrt(std::max(left, 1e-6f))};
}

void BlurOnChain(int level, CustomShaderHandle program, int pairs, UniformValue across, UniformValue down)
{
    across.values[0] /= static_cast<float>(FastTargetSide(ChainTarget(level), ScreenWidth()));
    down.values[1] /= static_cast<float>(FastTargetSide(ChainTarget(level), ScreenHeight()));
    UseEffectProgram(program);
    for (int pass = 0; pass < pairs; ++pass) {
        DrawFrom(SpareTarget(level), ChainTarget(level));
        SetProgramUniforms(program, {1, {across}});
        DrawFullscreenQuad();
        DrawFrom(ChainTarget(level), SpareTarget(level));
        SetProgramUniforms(program, {1, {down}});
        DrawFullscreenQuad();
    }
    UpTheChain(level);
}

FastTarget DrawWithBlurredLayer(FastTarget to, FastTarget source, FastTarget blurred, bool depth,
    CustomShaderHandle program, ProgramUniforms (*uniforms)())
{
    DrawFrom(to, source);
    BindOnUnit(BlurTextureUnit, blurred);
    if (depth) {
        SelectTextureUnit(DepthTextureUnit);
        PushRenderCommand(BindTexture, kDepthTexture);
    }
    SelectTextureUnit(DiffuseUnit);
    UseEffectProgram(program);
    SetProgramUniforms(program, uniforms());
    DrawFullscreenQuad();
    return to;
}

namespace {

// A per-pixel draw's timer: its one effect's, or the assembled programs' (consecutive draws of
// them are timed as one).
GpuTimer PixelTimer(PixelEffectSet effects)
{
    if (PixelEffectCountOf(effects) == 1) {
        for (int effect = 0; effect < kPixelEffectCount; ++effect) {
            if ((effects & (1u << effect)) != 0) return static_cast<GpuTimer>(PixelEffects[effect]);
        }
    }
    return TimerCombined;
}

// The first stage's timer, which the targets' making and the frame copy count for.
GpuTimer FirstStageTimer(const FrameEffects& on, PixelEffectSet firstDraw)
{
    for (int effect = 0; effect < kEffectCount; ++effect) {
        if (on.on[effect] && PassOf(static_cast<EffectId>(effect)).fastStage != nullptr)
            return static_cast<GpuTimer>(effect);
    }
    return PixelTimer(firstDraw);
}

// One draw of per-pixel effects, from `from` into `to` (in place when both are the host's
// framebuffer): with the program assembled for them from their files when there is one (for two
// or more, or in place), else with the one effect's own program.
void PixelStage(FastTarget from, FastTarget to, PixelEffectSet effects, CustomShaderHandle assembled,
    const PixelUniforms& uniforms)
{
    const bool trails = (effects & PixelBitOf(EffectId::Trails)) != 0;
    const bool dof = (effects & PixelBitOf(EffectId::DepthOfField)) != 0;
    const bool bloom = (effects & PixelBitOf(EffectId::Bloom)) != 0;
    DrawFrom(to, from);
    // Depth of field's own program, drawn alone, reads its layer on the blur texture's unit.
    if (dof) {
        BindOnUnit(assembled != nullptr ? KeptLayerUnit : BlurTextureUnit, KeptLayerTarget);
        SelectTextureUnit(DepthTextureUnit);
        PushRenderCommand(BindTexture, kDepthTexture);
    }
    if (bloom) BindOnUnit(BlurTextureUnit, BlurTarget);
    if (trails) {
        SelectTextureUnit(PrevFrameTextureUnit);
        PushRenderCommand(BindTexture, kPrevFrameTexture);
    }
    if (dof || bloom || trails) SelectTextureUnit(DiffuseUnit);
    if (assembled != nullptr) {
        UseEffectProgram(assembled);
        SetPixelUniforms(assembled, effects, uniforms);
    } else {
        for (int effect = 0; effect < kPixelEffectCount; ++effect) {
            if ((effects & (1u << effect)) == 0) continue;
            const CustomShaderHandle handle = ProgramOf(PixelEffects[effect]);
            UseEffectProgram(handle);
            SetProgramUniforms(handle, PassOf(PixelEffects[effect]).uniforms());
        }
    }
    DrawFullscreenQuad();
    if (trails) KeepFrame();
}

} // namespace

bool ComposeFastFrame(const FrameEffects& on)
{
    const PixelEffectSet pixelEffects = PixelEffectsOf(on);
    PixelEffectSet draws[kPixelEffectCount];
    const int pixelDraws = PixelDrawsOf(pixelEffects, draws);
    // The draws into the next target: the per-pixel ones and the stages that draw their own
    // result (a layer that the per-pixel draw adds back draws none).
    int stages = pixelDraws;
    for (int effect = 0; effect < kEffectCount; ++effect) {
        stages += on.on[effect] && PassOf(static_cast<EffectId>(effect)).fastStage != nullptr &&
            (pixelEffects & PixelBitOf(static_cast<EffectId>(effect))) == 0;
    }
    if (stages == 0) return true;
    if (FastPathFailed.load(std::memory_order_acquire)) return false;
    // Where the context can read the framebuffer a draw draws into, the last per-pixel draw, when
    // its effects read nothing but their own pixel, draws in place over the host's framebuffer,
    // into which the stage before it draws: with no stage before it, the frame needs no copy.
    const bool lastInPlace = pixelDraws >= 1 && CanDrawInPlace(draws[pixelDraws - 1]) &&
        FramebufferFetch.load(std::memory_order_acquire);
    if (lastInPlace) --stages;
    // Its per-pixel programs (each for the neutral values its settings hold, or while that one is
    // being made, one for fewer of them) and its targets are made in the same frame; until all
    // are there, the frame runs as designed.
    const PixelUniforms uniforms = PixelUniformsOf(pixelEffects);
    CustomShaderHandle assembled[kPixelEffectCount] = {};
    bool programsReady = true;
    for (int draw = 0; draw < pixelDraws; ++draw) {
        const bool inPlace = lastInPlace && draw == pixelDraws - 1;
        if (!inPlace && PixelEffectCountOf(draws[draw]) < 2) continue;
        assembled[draw] = PixelProgram({draws[draw], inPlace, NeutralValuesOf(draws[draw], uniforms)});
        programsReady = programsReady && assembled[draw] != nullptr;
    }
    for (int effect = 0; effect < kEffectCount; ++effect) {
        const EffectPass& pass = PassOf(static_cast<EffectId>(effect));
        if (on.on[effect] && pass.fastStage != nullptr && pass.fastProgramsReady != nullptr)
            programsReady = pass.fastProgramsReady() && programsReady;
    }
    if (FastPathFailed.load(std::memory_order_relaxed)) return false;
    const GpuTimer first = FirstStageTimer(on, pixelDraws > 0 ? draws[0] : 0);
    // Consecutive stages of one timer (the per-pixel draws) are timed as one.
    GpuTimer timing = first;
    const auto timeStage = [&timing](GpuTimer timer) {
        if (timer != timing) TimeNext(timer);
        timing = timer;
    };
    TimeNext(first);
    PushRenderCommand(StartFastFrame);
    // No targets (0) at a frame of no size is no match either.
    const uint32_t made = FastTargetsSize.load(std::memory_order_acquire);
    if (!programsReady || made == 0 || made != PackedSize(ScreenWidth(), ScreenHeight())) return false;

    // The one copy of the host's framebuffer; from here on each stage draws into the next target,
    // the last one into the host's framebuffer.
    FastTarget at = HostTarget;
    if (stages > 0) {
        PushRenderCommand(BindTarget, FullTargetA);
        PushRenderCommand(CopyScreen);
        at = FullTargetA;
    }
    for (int effect = 0; effect < kEffectCount; ++effect) {
        const auto stage = PassOf(static_cast<EffectId>(effect)).fastStage;
        if (!on.on[effect] || stage == nullptr) continue;
        timeStage(static_cast<GpuTimer>(effect));
        const bool drawsItsResult = (pixelEffects & PixelBitOf(static_cast<EffectId>(effect))) == 0;
        at = stage(at, drawsItsResult && --stages == 0, !drawsItsResult);
    }
    for (int draw = 0; draw < pixelDraws; ++draw) {
        timeStage(PixelTimer(draws[draw]));
        const FastTarget to = at == HostTarget ? HostTarget : NextTarget(at, --stages == 0);
        PixelStage(at, to, draws[draw], assembled[draw], uniforms);
        at = to;
    }
    ClearEffectProgram();
    return true;
}
