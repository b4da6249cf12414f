/*
 * Bakes the printable ASCII glyphs into one coverage atlas with stb_truetype and turns strings
 * into textured triangles over it. LoadFont reads the file, Bake fills the shared font object, and
 * only a complete success marks it as loaded. LayoutText needs that mark and otherwise adds
 * nothing. It places glyphs at the bake height first, because the width of the line must be known
 * before it can be aligned.
 */
#include "scene/font.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "font_file.h"

namespace {

// Printable ASCII; '?' stands in for the rest.
constexpr int kFirstChar = 32;
constexpr int kCharCount = 95;
constexpr int kFallbackChar = '?';

// Baked large and drawn smaller through mipmaps: a padding of 2^n texels keeps the glyphs apart
// down to mipmap level n.
constexpr float kBakeHeight = 64.0f;
constexpr int kMipLevels = 3;
// 1 << 3 is 8 texels, which shrink to one texel at mipmap level 3.
constexpr int kPadding = 1 << kMipLevels;
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasHeight = 512;

struct Font {
    bool loaded = false;
    FontAtlas atlas;
    stbtt_packedchar chars[kCharCount] = {};
    float ascent = 0.0f; // at the bake height
};
Font font;

bool Bake(const std::vector<unsigned char>& file)
{
    stbtt_fontinfo info;
    if (stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0)) == 0) return false;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    // The font file gives the ascent in its own units; the scale turns it into pixels at the bake
    // height.
    font.ascent = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, kBakeHeight);

    FontAtlas& atlas = font.atlas;
    atlas.width = kAtlasWidth;
    atlas.height = kAtlasHeight;
    atlas.mipLevels = kMipLevels;
    atlas.coverage.assign(static_cast<size_t>(kAtlasWidth) * kAtlasHeight, 0);
    stbtt_pack_context pack;
    // A stride of 0 means tightly packed rows. The glyphs are drawn straight into the coverage
    // vector, which must not be resized before stbtt_PackEnd.
    if (stbtt_PackBegin(&pack, atlas.coverage.data(), kAtlasWidth, kAtlasHeight, 0, kPadding, nullptr) == 0)
        return false;
    const int packed =
        stbtt_PackFontRange(&pack, file.data(), 0, kBakeHeight, kFirstChar, kCharCount, font.chars);
    stbtt_PackEnd(&pack);
    // The result is 0 when some glyph found no room in the atlas.
    return packed != 0;
}

} // namespace

bool LoadFont()
{
    if (font.loaded) return true;
    std::ifstream stream(kDejaVuSansPath, std::ios::binary);
    // A stream that failed to open yields no bytes, so a missing file and an empty one both end in
    // the check below.
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(stream), {}};
    if (file.empty()) {
        fprintf(stderr, "libGTASA.so: cannot read the font %s (Debian package fonts-dejavu-core)\n",
            kDejaVuSansPath);
        return false;
    }
    if (!Bake(file)) {
        fprintf(stderr, "libGTASA.so: cannot bake the font %s into its atlas\n", kDejaVuSansPath);
        return false;
    }
    font.loaded = true;
    return true;
}

const FontAtlas& FontAtlasImage() { return font.atlas; }

void LayoutText(const uint16_t* text, int maxChars, float x, float top, float pixelHeight,
    uint8_t orientation, std::vector<Vertex2d>& out)
{
    if (text == nullptr || !font.loaded) return;
    // Laid out at the bake height from the origin, then scaled and moved into place.
    const size_t first = out.size();
    float penX = 0.0f, penY = 0.0f;
    for (int i = 0; i < maxChars && text[i] != 0; ++i) {
        const int code = text[i] >= kFirstChar && text[i] < kFirstChar + kCharCount ? text[i] : kFallbackChar;
        stbtt_aligned_quad q;
        // Moves the pen on even for a space, which adds no vertices but still counts towards the
        // width.
        stbtt_GetPackedQuad(font.chars, kAtlasWidth, kAtlasHeight, code - kFirstChar, &penX, &penY, &q, 0);
        if (q.x1 <= q.x0 || q.y1 <= q.y0) continue; // a space
        const Vertex2d corners[6] = {
            {q.x0, q.y0, q.s0, q.t0},
            {q.x1, q.y0, q.s1, q.t0},
            {q.x0, q.y1, q.s0, q.t1},
            {q.x1, q.y0, q.s1, q.t0},
            {q.x1, q.y1, q.s1, q.t1},
            {q.x0, q.y1, q.s0, q.t1},
        };
        out.insert(out.end(), std::begin(corners), std::end(corners));
    }
    const float scale = pixelHeight / kBakeHeight;
    const float width = penX * scale;
    float left = x;
    // With x = 100 and a width of 40 the line starts at 80 when centred and at 60 when
    // right-aligned; other values keep 100.
    if (orientation == kAlignCentre) left = x - width / 2.0f;
    if (orientation == kAlignRight) left = x - width;
    // The quads are measured from the baseline, with negative y above it.
    const float baseline = top + font.ascent * scale;
    for (size_t i = first; i < out.size(); ++i) {
        out[i].x = left + out[i].x * scale;
        out[i].y = baseline + out[i].y * scale;
    }
}
