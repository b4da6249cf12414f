// The effect passes the compositor runs, in its order. Each draws over the whole framebuffer and
// leaves texture unit 0 active; their programs must exist. Game thread: they only queue work.
#pragma once

void RenderFxaa();
void RenderDepthOfField();
void RenderBloom(); // needs the host's GetDayNightBalance too
void RenderColorCorrection();
void RenderVignette();
void RenderEmboss();
void RenderTrails();

// The uniforms the passes give their programs, shared with the fast path, which draws the same
// programs into its own targets.
void SetFxaaUniforms();
void SetDofUniforms();
// Bloom/Darkness, lowered at night; asks the host for its day/night balance.
float BloomDarknessNow();
void SetBloomUniforms();
void SetColorCorrectionUniforms();
void SetVignetteUniforms();
void SetEmbossUniforms();
void SetTrailsUniforms();
// ColorCorrection/Hue as the shaders take it, in turns.
float HueInTurns();
