// The game's GL side, apart from its game logic: the EGL context, the screen and the alternative
// render target, viewport, texture filtering and frame read-back. Everything but the context
// functions runs on the queue thread with the context current.
#pragma once

#include <cstdint>
#include <vector>

// A surfaceless Mesa display and a GLES 3 context without a surface. False, with the reason on
// stderr, when either cannot be made.
bool CreateGlContext();
bool MakeGlContextCurrent();
void ReleaseGlContext();
void DestroyGlContext();

// Renderer start: new, empty screen and alternative targets.
void GlCreateTargets();
// Both targets become width × height (colour and depth); the alternative one is bound with its
// own depth buffer and the viewport covers it.
void GlBindAltTarget(int width, int height);
// The alternative target bound with its own depth buffer again.
void GlRestoreAltDepth();
// The alternative target's colour copied to the screen, which is then bound.
void GlFlushAltTarget();
void GlSetViewport(int x, int y, int width, int height);
void GlGetViewport(int32_t viewport[4]);
// Minification by `filter`; magnification by its level filter, GL_LINEAR or GL_NEAREST.
void GlSetTextureFilter(uint32_t target, int32_t filter);
// The texture bound to `target` (GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP) on the active unit, and
// its GL_TEXTURE_MAX_ANISOTROPY_EXT.
void GlReadBoundTexture(uint32_t target, uint32_t& name, float& maxAnisotropy);
// The screen's pixels, RGBA8, rows bottom-up.
void GlReadScreen(std::vector<uint8_t>& pixels, int& width, int& height);
