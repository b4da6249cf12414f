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
// Halves `from` `halvings` times along the chain; the last target reached.
FastTarget Halve(FastTarget from, int halvings);
// A blur chain's last draw into `to`: `program` reads `source` on unit 0, `blurred` on unit 10
// and, with `depth`, the depth texture on unit 11. Returns `to`.
FastTarget DrawWithBlurredLayer(FastTarget to, FastTarget source, FastTarget blurred, bool depth,
    CustomShaderHandle program, ProgramUniforms (*uniforms)());
// The sides of BlurTarget at this screen size. The blurs step one texel of it: their width is a
// share of the height of the target they draw into, which is the screen's share too, so a blur
// reaches as far on screen as on the path as designed.
int32_t BlurTargetWidth();
int32_t BlurTargetHeight();
