// The frame's effect passes, run at the host's call of emu_CustomShaderSet in its frame rendering.
#pragma once

#include "renderer/effect_programs.h"
#include "renderer/render_thread/fast_targets.h"
#include "settings/effect_settings.h"

// Replaces that call; only its first argument is used. Game thread.
void ComposeFrame(void* arg);

// Copies the framebuffer into the scene copy: every pass starts from what the one before drew.
void CaptureFrame();

// The effects that run this frame: switched on, with the programs they draw with, by the effect
// table's id.
struct FrameEffects {
    bool on[kEffectCount];
    bool operator[](EffectId effect) const { return on[static_cast<int>(effect)]; }
};
FrameEffects EffectsOfFrame();

// A uniform component of an effect's program at which the effect, or a step of it, does nothing
// (a gamma of 1, a strength of 0): where the setting holds exactly that value, the fast path's
// per-pixel draw is built with it as a constant, so that the compiler drops the work it leaves.
struct NeutralValue {
    int uniform;   // in the effect's uniforms()
    int component; // of that uniform
    float value;
};
inline constexpr int kMaxNeutralValues = 5;
struct NeutralValues {
    int count;
    NeutralValue values[kMaxNeutralValues];
};

// One effect's pass, described once and run on either path.
struct EffectPass {
    // As designed: captures and host draws over the framebuffer.
    void (*render)();
    // The uniforms of the program that draws its result, on both paths.
    ProgramUniforms (*uniforms)();
    // Its stage on the fast path: from `from` into the next target, or into the host's framebuffer
    // when it is the last. Null for a per-pixel effect: the fast path's per-pixel draw takes it.
    // A BlurLayer effect's, when its draw back is a part of the per-pixel draw (`inPixelDraw`),
    // only makes its layer and returns `from`.
    FastTarget (*fastStage)(FastTarget from, bool last, bool inPixelDraw);
    // A BlurLayer effect's: whether its draw back is a part of the per-pixel draw this frame.
    bool (*inPixelDraw)(const FrameEffects& on);
    // Whether it runs, from its switch in the table; null: when the switch is on.
    bool (*switchedOn)(const ConfigEntry* tableSwitch);
    // A per-pixel effect that reads the image around each pixel too.
    bool readsAround;
    // A per-pixel effect's neutral values.
    NeutralValues neutral = {};
    // Whether the programs its fast stage draws with beyond its own are there; asked every fast
    // frame it runs, it makes them at the first. Null: it needs none.
    bool (*fastProgramsReady)() = nullptr;
};
// Each effect's, defined in its pass's source as <id>Pass.
#define LV_DECLARE_EFFECT_PASS(id, entry, kind, page, label) extern const EffectPass id##Pass;
LV_EFFECTS(LV_DECLARE_EFFECT_PASS)
#undef LV_DECLARE_EFFECT_PASS
const EffectPass& PassOf(EffectId effect);

// A pass of one draw as designed: the frame captured, drawn with `program` and its uniforms.
void RenderSingleDraw(CustomShaderHandle program, ProgramUniforms (*uniforms)());

// A blur draw's uniform: the same for the whole blur, or read again before each draw.
struct BlurUniform {
    UniformValue value;
    UniformValue (*readEachDraw)(); // null: `value`
};
// `pairs` passes of a separable blur with `program`, already in use, over the framebuffer: each a
// draw across and a draw down, with the blur uniform's values for each, each copied back into the
// blur texture bound on unit 0. The count is read before every pass.
void RunBlur(
    CustomShaderHandle program, BoundedIntSetting& pairs, const BlurUniform& across, const BlurUniform& down);

// Keeps the finished frame for the next frame's trails, with this frame's trails in it.
void KeepFrame();
