// The frame's effect passes, run at the host's call of emu_CustomShaderSet in its frame rendering.
#pragma once

#include "settings/effect_table.h"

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

// Each effect's pass as designed, and the uniforms of the program it draws its result with (the
// fast path draws its stages with the same programs).
struct EffectPass {
    void (*render)();
    void (*setUniforms)();
};
EffectPass PassOf(EffectId effect);

// Keeps the finished frame for the next frame's trails, with this frame's trails in it.
void KeepFrame();
