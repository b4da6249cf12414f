// The game's font: DejaVu Sans baked once into a glyph atlas, and 16-bit strings laid out as
// textured quads over it, in screen pixels. No GL: the atlas is uploaded by the 2-D GL side.
#pragma once

#include <cstdint>
#include <vector>

// One corner of a 2-D triangle: screen pixels (y grows downwards) and atlas coordinates.
struct Vertex2d {
    float x, y;
    float u, v;
};

// The atlas: one coverage byte per texel, rows top-down. Glyphs lie far enough apart to be
// sampled through `mipLevels` mipmap levels below the atlas itself.
struct FontAtlas {
    std::vector<uint8_t> coverage;
    int width = 0, height = 0;
    int mipLevels = 0;
};

// Reads and bakes the font the first time; later calls answer from the first. False, with the
// reason on stderr, when the font file is missing or unreadable.
bool LoadFont();
// Valid once LoadFont has succeeded.
const FontAtlas& FontAtlasImage();

// Text alignment, as CFont::SetOrientation takes it.
enum TextOrientation : uint8_t { kAlignCentre = 0, kAlignLeft = 1, kAlignRight = 2 };

// Appends six vertices (two triangles) for every visible character of `text` (ended by 0; at most
// `maxChars` read), in a line whose top is at `top` and whose height, ascent to descent, is
// `pixelHeight`. `x` is the line's left edge, centre or right edge, by `orientation`. Characters
// the atlas lacks are drawn as '?'.
void LayoutText(const uint16_t* text, int maxChars, float x, float top, float pixelHeight,
    uint8_t orientation, std::vector<Vertex2d>& out);
