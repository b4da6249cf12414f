// The second path through the effects, chosen by Misc/FastPath: the passes draw into the mod's own
// framebuffer objects instead of copying the frame before each of them, the bloom and depth of
// field blurs run at a fraction of the screen, and the per-pixel effects are one draw. Game
// thread: it only queues work, as the passes do.
#pragma once

#include "renderer/compositor.h"
#include "renderer/render_thread/fast_targets.h"

// Queues the frame's effects on the fast path. False when they must run as designed this frame:
// its targets do not exist at this screen size yet, or it could not make them.
bool ComposeFastFrame(const FrameEffects& on);

// What the passes' fast stages draw with.
// The target a stage draws into after `from`: the other full-size one, or the host's framebuffer
// when the stage is the last.
FastTarget NextTarget(FastTarget from, bool last);
// The draws that follow go into `target` and read `source` on the active unit.
void DrawFrom(FastTarget target, FastTarget source);
void BindOnUnit(TextureUnit unit, FastTarget target);
// Halves `from` down the chain to level `level` (linear filtering: a box of 2 x 2 texels a step).
void DownTheChain(FastTarget from, int level);
// Halves level `from` of the chain, already filled, down to level `level`.
void HalveOnChain(int from, int level);
// Scales level `level` back up the chain, step by step, to BlurTarget.
void UpTheChain(int level);
// Where a blur runs on the chain: the level on which a blur of `levelSigma` screen heights spans
// one to two texels (kLayerLevel at the least), and the share of the whole blur's width,
// `wholeSigma` screen heights, that is left to the blur draws once the chain's own averaging down
// to that level and back up is taken off, so that the blurred layer spreads as far as designed.
struct ChainBlur {
    int level;
    float share;
};
ChainBlur PlanChainBlur(float levelSigma, float wholeSigma);
// `pairs` passes of a separable blur with `program` on level `level`, already filled: each a draw
// across into its spare and one down back, with the uniform values given, whose steps (the first
// component across, the second down) are in texels of the level; then up the chain to BlurTarget.
void BlurOnChain(int level, CustomShaderHandle program, int pairs, UniformValue across, UniformValue down);
// A blur chain's last draw into `to`: `program` reads `source` on unit 0, `blurred` on unit 10
// and, with `depth`, the depth texture on unit 11. Returns `to`.
FastTarget DrawWithBlurredLayer(FastTarget to, FastTarget source, FastTarget blurred, bool depth,
    CustomShaderHandle program, ProgramUniforms (*uniforms)());
