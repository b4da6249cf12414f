// The effect passes the compositor runs, in its order. Each draws over the whole framebuffer and
// leaves texture unit 0 active; their programs must exist. Game thread: they only queue work.
#pragma once

#include "renderer/effect_programs.h"

void RenderFxaa();
void RenderDepthOfField();
void RenderBloom(); // needs the host's GetDayNightBalance too
void RenderColorCorrection();
void RenderVignette();
void RenderEmboss();
void RenderTrails();

// The uniforms of the program each pass draws its result with (both paths draw with it), read
// from the settings when called.
ProgramUniforms FxaaUniforms();
ProgramUniforms DofUniforms();
ProgramUniforms BloomUniforms();
ProgramUniforms ColorCorrectionUniforms();
ProgramUniforms VignetteUniforms();
ProgramUniforms EmbossUniforms();
ProgramUniforms TrailsUniforms();
// Bloom/Darkness, lowered at night; asks the host for its day/night balance.
float BloomDarknessNow();
// The fast path's first step of bloom's layer: bloom_darken.glsl with BLOCK defined, which draws
// the darkened frame straight onto the chain's level kLayerLevel. Made at first need and checked
// (CheckedLateProgram); its stage texts, false when the file cannot be read; a program made
// elsewhere (the bench's).
CustomShaderHandle BloomLayerProgram();
bool BloomLayerTexts(std::string& vertex, std::string& fragment);
void SetBloomLayerProgram(CustomShaderHandle program);
// ColorCorrection/Hue as the shaders take it, in turns.
float HueInTurns();
