#include "renderer/fast_path.h"

#include "host/host_symbols.h"
#include "host/render_channel.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_targets.h"
#include "renderer/frame_targets.h"
#include "renderer/gpu_timers.h"
#include "renderer/passes.h"
#include "renderer/per_pixel.h"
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

int32_t BlurTargetWidth() { return FastTargetSide(BlurTarget, host::ScreenWidth()); }
int32_t BlurTargetHeight() { return FastTargetSide(BlurTarget, host::ScreenHeight()); }

namespace {

// The per-pixel draw's timer: its one effect's, or the assembled program's.
GpuTimer PixelTimer(const FrameEffects& on)
{
    if (PixelEffectCountOf(PixelEffectsOf(on)) == 1) {
        for (int effect = 0; effect < kEffectCount; ++effect) {
            if (EffectRows[effect].kind == StageKind::PerPixel && on.on[effect])
                return static_cast<GpuTimer>(effect);
        }
    }
    return TimerCombined;
}

// The first stage's timer, which the targets' making and the frame copy count for.
GpuTimer FirstStageTimer(const FrameEffects& on)
{
    for (int effect = 0; effect < kEffectCount; ++effect) {
        if (on.on[effect] && PassOf(static_cast<EffectId>(effect)).fastStage != nullptr)
            return static_cast<GpuTimer>(effect);
    }
    return PixelTimer(on);
}

// The per-pixel effects in one draw into the host's framebuffer: with one of them on, its own
// program; with more, the program assembled for them from their files.
void PixelStage(FastTarget from, const FrameEffects& on, CustomShaderHandle assembled)
{
    DrawFrom(HostTarget, from);
    if (on[EffectId::Trails]) {
        SelectTextureUnit(PrevFrameTextureUnit);
        PushRenderCommand(BindTexture, kPrevFrameTexture);
        SelectTextureUnit(DiffuseUnit);
    }
    const PixelEffectSet effects = PixelEffectsOf(on);
    if (assembled != nullptr) {
        UseEffectProgram(assembled);
        SetPixelUniforms(assembled, effects);
    } else {
        for (int program = 0; program < kProgramCount; ++program) {
            const EffectId effect = ProgramRows[program].effect;
            if (effect == EffectId::None ||
                EffectRows[static_cast<int>(effect)].kind != StageKind::PerPixel || !on[effect])
                continue;
            const CustomShaderHandle handle = EffectPrograms.handles.*ProgramHandleOf[program];
            UseEffectProgram(handle);
            SetProgramUniforms(handle, PassOf(effect).uniforms());
        }
    }
    DrawFullscreenQuad();
    if (on[EffectId::Trails]) KeepFrame();
}

} // namespace

bool ComposeFastFrame(const FrameEffects& on)
{
    const PixelEffectSet effects = PixelEffectsOf(on);
    const bool pixel = effects != 0;
    int stages = pixel;
    for (int effect = 0; effect < kEffectCount; ++effect)
        stages += on.on[effect] && PassOf(static_cast<EffectId>(effect)).fastStage != nullptr;
    if (stages == 0) return true;
    if (FastPathFailed.load(std::memory_order_acquire)) return false;
    // Its per-pixel program and its targets are made in the same frame; until both are there, the
    // frame runs as designed.
    const bool assemble = PixelEffectCountOf(effects) > 1;
    const CustomShaderHandle assembled = assemble ? PixelProgram(effects) : nullptr;
    if (FastPathFailed.load(std::memory_order_relaxed)) return false;
    const GpuTimer first = FirstStageTimer(on);
    const auto timeStage = [first](GpuTimer timer) {
        if (timer != first) TimeNext(timer);
    };
    TimeNext(first);
    PushRenderCommand(StartFastFrame);
    // No targets (0) at a frame of no size is no match either.
    const uint32_t made = FastTargetsSize.load(std::memory_order_acquire);
    if ((assemble && assembled == nullptr) || made == 0 ||
        made != PackedSize(host::ScreenWidth(), host::ScreenHeight()))
        return false;

    // The one copy of the host's framebuffer; from here on each stage draws into the next target,
    // the last one into the host's framebuffer.
    PushRenderCommand(BindTarget, FullTargetA);
    PushRenderCommand(CopyScreen);
    FastTarget at = FullTargetA;
    for (int effect = 0; effect < kEffectCount; ++effect) {
        const auto stage = PassOf(static_cast<EffectId>(effect)).fastStage;
        if (!on.on[effect] || stage == nullptr) continue;
        timeStage(static_cast<GpuTimer>(effect));
        at = stage(at, --stages == 0);
    }
    if (pixel) {
        timeStage(PixelTimer(on));
        PixelStage(at, on, assembled);
    }
    ClearEffectProgram();
    return true;
}
