// The GL side of the game's 2-D overlay, on the queue thread: coloured triangles, plain or
// through the font atlas, alpha-blended over the framebuffer that is bound.
#pragma once

#include <cstdint>

#include "scene/font.h"

// Renderer start: the overlay's program, vertex buffer and the font atlas texture.
void Gl2dCreate(const FontAtlas& atlas);
// Draws `count` vertices as triangles, in pixels of a width × height screen (y downwards), in
// `colour` (RGBA, 0 to 255), its alpha scaled by the atlas coverage when `textured`. Puts back
// every GL state it changes.
void Gl2dDraw(
    int width, int height, const uint8_t colour[4], bool textured, const Vertex2d* vertices, int count);
