/*
 * Decodes PNG files into top-down RGBA8 images, writes such images out, and composes a labelled
 * before/after picture from two of them. Pixels are addressed as (y * width + x) * 4 with no
 * padding between rows, so the pixel vector must hold width * height * 4 bytes. Drawing and
 * measuring text share one font, loaded on first use, and one pen step, so both place characters
 * alike. File failures come back as false with a reason, while a missing font only leaves the
 * labels out.
 */
#include "images.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <stb/stb_truetype.h>

#include "font_file.h"
#include "outputs.h"
#include "png_files.h"

namespace {

constexpr uint8_t kStripGrey = 32, kDividerGrey = 200;

// Clips at the right and bottom edges only, so `x0` and `y0` must not be negative. The filled area
// becomes opaque.
void Fill(Image& image, int x0, int y0, int width, int height, uint8_t grey)
{
    for (int y = y0; y < y0 + height && y < image.height; ++y) {
        for (int x = x0; x < x0 + width && x < image.width; ++x) {
            uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = 255;
        }
    }
}

// Copies whole rows without clipping: the source must fit in the target at (`x0`, `y0`), or the
// copy runs into the next row or past the end of the pixels.
void Paste(Image& target, const Image& source, int x0, int y0)
{
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* from = &source.pixels[static_cast<size_t>(y) * source.width * 4];
        std::copy(from, from + source.width * 4,
            &target.pixels[(static_cast<size_t>(y0 + y) * target.width + x0) * 4]);
    }
}

// From the character at `c` to the next one.
int Advance(const stbtt_fontinfo& font, float scale, const char* c)
{
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, *c, &advance, &bearing);
    // Each step is cut to whole pixels on its own, so an advance of 1233 font units at scale 0.01
    // moves 12 pixels. LabelWidth must sum these same cut steps to agree with what DrawText draws.
    int x = static_cast<int>(static_cast<float>(advance) * scale);
    if (c[1] != '\0')
        x += static_cast<int>(static_cast<float>(stbtt_GetCodepointKernAdvance(&font, c[0], c[1])) * scale);
    return x;
}

// White text, its baseline at `baseline`, blended over what is there.
void DrawText(Image& image, const stbtt_fontinfo& font, float scale, int x, int baseline, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The box is relative to the pen on the baseline with y pointing down, so `y0` is usually
        // negative, for the part above the baseline.
        stbtt_GetCodepointBitmapBox(&font, *c, scale, scale, &x0, &y0, &x1, &y1);
        const int width = x1 - x0, height = y1 - y0;
        // A space has an empty box: nothing is drawn, but the pen still moves on below.
        if (width > 0 && height > 0) {
            std::vector<uint8_t> glyph(static_cast<size_t>(width) * height);
            stbtt_MakeCodepointBitmap(&font, glyph.data(), width, height, width, scale, scale, *c);
            for (int gy = 0; gy < height; ++gy) {
                for (int gx = 0; gx < width; ++gx) {
                    const int px = x + x0 + gx, py = baseline + y0 + gy;
                    // Clipped on all four sides, so a label too long for the image is cut off
                    // instead of written outside it.
                    if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
                    uint8_t* pixel = &image.pixels[(static_cast<size_t>(py) * image.width + px) * 4];
                    const int coverage = glyph[static_cast<size_t>(gy) * width + gx];
                    // Moves each colour towards white by the coverage: grey 32 at coverage 128
                    // gives 32 + 223 * 128 / 255 = 143. Alpha is left as it was.
                    for (int i = 0; i < 3; ++i)
                        pixel[i] = static_cast<uint8_t>(pixel[i] + (255 - pixel[i]) * coverage / 255);
                }
            }
        }
        x += Advance(font, scale, c);
    }
}

// Read once; null when the font is missing (the labels are then left out).
const stbtt_fontinfo* LabelFont()
{
    // stbtt_InitFont keeps a pointer into these bytes, so they must live as long as `font` and
    // never change after loading.
    static std::string data;
    static stbtt_fontinfo font;
    // The static initialiser runs once, so a failed load is not tried again and its reason is
    // dropped.
    static const bool loaded = [] {
        std::string error;
        return ReadWholeFile(kDejaVuSansPath, data, error) &&
            stbtt_InitFont(&font, reinterpret_cast<const unsigned char*>(data.data()), 0) != 0;
    }();
    return loaded ? &font : nullptr;
}

} // namespace

bool LoadPng(const std::string& path, const char* role, Image& image, std::string& error)
{
    std::string data;
    if (!ReadWholeFile(path, data, error)) {
        // `error` still holds the read failure here and becomes the tail of the new message.
        error = std::string("cannot read ") + role + " " + NamedPath(path) + ": " + error;
        return false;
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first so that a file shorter than 8 bytes is never compared past its end.
    if (data.size() < sizeof kSignature || memcmp(data.data(), kSignature, sizeof kSignature) != 0) {
        error = std::string(role) + " '" + path + "' is not a PNG image";
        return false;
    }
    // Pixels are asked for with 4 channels whatever the file has; `channels` keeps the file's own
    // count, by which CheckImages tells a grey depth image from a colour one.
    if (!png::ReadMemory(data, 4, image.width, image.height, image.pixels, &image.channels)) {
        error =
            std::string(role) + " '" + path + "' is not a readable PNG image (" + png::FailureReason() + ")";
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const Image& image, std::string& error)
{
    if (png::Write(path.c_str(), image.width, image.height, 4, image.pixels.data())) return true;
    error = "cannot write '" + path + "'";
    return false;
}

Image FromBottomUp(const uint8_t* pixels, int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // With a height of 3, output row 0 comes from input row 2. The input rows must follow each
        // other without padding.
        const uint8_t* from = pixels + static_cast<size_t>(height - 1 - y) * row;
        std::copy(from, from + row, &image.pixels[static_cast<size_t>(y) * row]);
    }
    return image;
}

Image SideBySide(const Image& before, const Image& after, const char* beforeLabel, const char* afterLabel)
{
    // Two 1920x1080 images get a divider of 8 and a strip of 60, so the result is 3848x1140 and
    // `after` starts at x = 1928. The minimums keep both visible with small images. All sizes come
    // from `before`, and Paste does not clip, so `after` must match it.
    const int divider = std::max(2, before.width / 240);
    const int strip = std::max(20, before.height / 18);
    Image image;
    image.width = before.width * 2 + divider;
    image.height = before.height + strip;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    // The strip has to be filled before the labels are drawn, because the text blends with what is
    // already there.
    Fill(image, 0, 0, image.width, strip, kStripGrey);
    Fill(image, before.width, strip, divider, before.height, kDividerGrey);
    Paste(image, before, 0, strip);
    Paste(image, after, before.width + divider, strip);

    const float pixelHeight = static_cast<float>(strip) * 0.7f;
    const int baseline = strip * 3 / 4, margin = strip / 3;
    DrawLabel(image, margin, baseline, pixelHeight, beforeLabel);
    DrawLabel(image, before.width + divider + margin, baseline, pixelHeight, afterLabel);
    return image;
}

void DrawLabel(Image& image, int x, int baseline, float pixelHeight, const char* text)
{
    const stbtt_fontinfo* font = LabelFont();
    if (font == nullptr) return;
    DrawText(image, *font, stbtt_ScaleForPixelHeight(font, pixelHeight), x, baseline, text);
}

// Sums the pen steps, not the inked pixels, so the space after the last character counts too.
// Empty text gives 0.
int LabelWidth(float pixelHeight, const char* text)
{
    const stbtt_fontinfo* font = LabelFont();
    if (font == nullptr) return 0;
    const float scale = stbtt_ScaleForPixelHeight(font, pixelHeight);
    int width = 0;
    for (const char* c = text; *c != '\0'; ++c) width += Advance(*font, scale, c);
    return width;
}
