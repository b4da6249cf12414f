// The GL side of the game's immediate-mode post effects, on the queue thread: the copy of the
// frame they draw from, their render states and their 2-D primitives.
#pragma once

#include "exports/host_symbols.h"

// Renderer start: the primitives' program, vertex buffer and the frame copy texture.
void GlCreatePostEffectObjects();
// Keeps the blend, depth-test and texture state that GlSetPostEffectStates changes.
void GlStorePostEffectStates();
// Copies width × height pixels of the bound framebuffer into the frame copy, binds the copy on
// unit 0, turns alpha blending on and the depth test off.
void GlSetPostEffectStates(int width, int height);
// Puts back what GlStorePostEffectStates kept.
void GlRestorePostEffectStates();
// Draws with the texture on unit 0 times the vertex colours. Vertex x and y are pixels of a
// width × height screen, y growing downwards; u and v address the texture as GL lays it out.
void GlDrawIm2DPrimitive(
    RwPrimitiveType type, const RwOpenGLVertex* vertices, int count, int width, int height);
