#include "renderer/compositor.h"

#include "host/render_channel.h"
#include "host/thread_check.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_path.h"
#include "renderer/frame_timing.h"
#include "renderer/passes.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"

namespace {

#define LV_EFFECT_PASS(id, entry, kind, page, label) &id##Pass,
const EffectPass* const kPasses[kEffectCount] = {LV_EFFECTS(LV_EFFECT_PASS)};
#undef LV_EFFECT_PASS

void ComposeDesignedFrame(const FrameEffects& on)
{
    for (int effect = 0; effect < kEffectCount; ++effect) {
        if (!on.on[effect]) continue;
        TimeNext(static_cast<GpuTimer>(effect));
        kPasses[effect]->render();
    }
    if (on[EffectId::Trails]) KeepFrame();
}

} // namespace

void RenderVignette() { RenderSingleDraw(EffectPrograms.handles.vignette, VignetteUniforms); }

// A per-pixel effect: on the fast path the per-pixel draw takes it.
// Neutral: a power of 0.
const EffectPass VignettePass = {
    RenderVignette, VignetteUniforms, nullptr, nullptr, nullptr, false, {1, {{0, 0, 0.0f}}}};

const EffectPass& PassOf(EffectId effect) { return *kPasses[static_cast<int>(effect)]; }

FrameEffects EffectsOfFrame()
{
    FrameEffects on{};
    // A program whose shader file could not be used stays absent for the whole run, and every pass
    // that draws with it is left out.
#define LV_EFFECT_SWITCH(id, entry, kind, page, label)                                                       \
    on.on[static_cast<int>(EffectId::id)] =                                                                  \
        (id##Pass.switchedOn != nullptr ? id##Pass.switchedOn(entry) : ReadSwitch(entry)) &&                 \
        EffectProgramsExist(EffectId::id);
    LV_EFFECTS(LV_EFFECT_SWITCH)
#undef LV_EFFECT_SWITCH
    return on;
}

void ComposeFrame(void* arg)
{
    ExpectGameThread(__func__);
    // The host's own call that this site stands for.
    RendererHost.emu_CustomShaderSet(arg);

    const FrameEffects on = EffectsOfFrame();
    StartFrameTiming();
    // Until the fast path's targets exist at this screen size, the frame runs as designed.
    if (!ReadSwitch(MiscFastPath) || !ComposeFastFrame(on)) ComposeDesignedFrame(on);
    EndFrameTiming();
}

void CaptureFrame()
{
    PushRenderCommand(BindTexture, kSceneCopyTexture);
    PushRenderCommand(CopyScreen);
}

void RenderSingleDraw(CustomShaderHandle program, ProgramUniforms (*uniforms)())
{
    CaptureFrame();
    UseEffectProgram(program);
    SetProgramUniforms(program, uniforms());
    DrawFullscreenQuad();
    ClearEffectProgram();
}

void RunBlur(
    CustomShaderHandle program, BoundedIntSetting& pairs, const BlurUniform& across, const BlurUniform& down)
{
    const auto values = [](const BlurUniform& uniform) {
        return ProgramUniforms{1, {uniform.readEachDraw != nullptr ? uniform.readEachDraw() : uniform.value}};
    };
    for (int pass = 0; pass < ReadBoundedInt(pairs); ++pass) {
        SetProgramUniforms(program, values(across));
        DrawFullscreenQuad();
        PushRenderCommand(CopyScreen);
        SetProgramUniforms(program, values(down));
        DrawFullscreenQuad();
        PushRenderCommand(CopyScreen);
    }
}

ProgramUniforms VignetteUniforms()
{
    return {1, {{SettingsSlot, 2, {ReadFloat(VignettePower), ReadFloat(VignetteAspect)}}}};
}
