/*
 * Paints a still night picture: small antialiased lights over a flat backdrop, as interleaved
 * 8-bit RGB. LightSet chooses and places the lights for a set, and Draw blends each over the
 * backdrop in float by its Coverage, the share of a pixel's sample points that Inside accepts.
 * Places and sizes are in pixels. The random placement is seeded from the set number alone, so
 * repeated calls with the same set and size give the same picture.
 */
#include "bench/night_frames.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace night {

namespace {

// A lamp's width is its radius, while a neon's is its full length and a window's its full side.
bool Inside(const Light& light, float px, float py)
{
    const float dx = px - light.x, dy = py - light.y;
    switch (light.kind) {
    case Light::Lamp:
        return dx * dx + dy * dy < light.width * light.width;
    case Light::Neon: {
        // Within half a pixel of the segment.
        const float along = dx * std::cos(light.angle) + dy * std::sin(light.angle);
        // Turns the offset into the segment's own axes, along it and across it; at angle 0 these
        // are simply dx and dy.
        const float across = -dx * std::sin(light.angle) + dy * std::cos(light.angle);
        return std::fabs(along) < 0.5f * light.width && std::fabs(across) < 0.5f;
    }
    case Light::Window:
        return std::fabs(dx) < 0.5f * light.width && std::fabs(dy) < 0.5f * light.height;
    }
    return false;
}

uint8_t Level(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// Radius of a circle about the centre that holds the whole shape at any angle; Draw skips pixels
// beyond it, so too small a value would clip the light. A 21.6 by 32.4 window needs half its
// diagonal, about 19.5.
float Light::reach() const
{
    switch (kind) {
    case Lamp:
        return width;
    case Neon:
        return 0.5f * width + 1.0f;
    case Window:
        return 0.5f * std::hypot(width, height);
    }
    return 0;
}

std::vector<Light> LightSet(int set, int width, int height)
{
    // Lamps, a neon line and a window, in the colours of street lamps, neon and lit rooms; the
    // held-out set has other colours, another neon direction and other places.
    const Colour warm{1.0f, 0.92f, 0.75f}, sodium{1.0f, 0.8f, 0.45f}, cool{0.85f, 0.95f, 1.0f},
        cyan{0.55f, 1.0f, 1.0f}, pink{1.0f, 0.6f, 1.0f}, room{1.0f, 0.88f, 0.6f}, pale{0.95f, 0.95f, 0.8f};
    // The zero positions are filled in below. There are six lights for six cells, so another light
    // needs another cell too.
    std::vector<Light> lights = {
        {Light::Lamp, "lamp r1.5", 0, 0, 1.5f, 0, 0, set == 0 ? warm : cool},
        {Light::Lamp, "lamp r2.5", 0, 0, 2.5f, 0, 0, set == 0 ? sodium : warm},
        {Light::Lamp, "lamp r4", 0, 0, 4.0f, 0, 0, set == 0 ? cool : sodium},
        {Light::Lamp, "lamp r6", 0, 0, 6.0f, 0, 0, set == 0 ? warm : pale},
        {Light::Neon, "neon 1 px", 0, 0, 0.09f * height, 0, set == 0 ? 0.0f : 0.6f, set == 0 ? cyan : pink},
        {Light::Window, "lit window", 0, 0, 0.02f * height, 0.03f * height, 0, set == 0 ? room : pale},
    };
    // Three cells across, two down; which light goes where, and where in its cell, by the set.
    std::mt19937 random(static_cast<uint32_t>(1000 + set));
    std::vector<int> cells = {0, 1, 2, 3, 4, 5};
    std::shuffle(cells.begin(), cells.end(), random);
    // In fractions of a cell, so a centre stays between 0.38 and 0.62 of the way across. On a
    // 1920-wide screen, cell 4 (column 1, row 1) puts x between 883.2 and 1036.8.
    std::uniform_real_distribution<float> jitter(-0.12f, 0.12f);
    for (size_t i = 0; i < lights.size(); ++i) {
        const int cell = cells[i];
        lights[i].x =
            (static_cast<float>(cell % 3) + 0.5f + jitter(random)) * static_cast<float>(width) / 3.0f;
        lights[i].y =
            (static_cast<float>(cell / 3) + 0.5f + jitter(random)) * static_cast<float>(height) / 2.0f;
    }
    return lights;
}

Colour Backdrop(int set) { return set == 0 ? Colour{0.03f, 0.04f, 0.07f} : Colour{0.06f, 0.05f, 0.04f}; }

// Samples sit at the middles of a regular grid inside the pixel, which spans x to x + 1. The
// result runs from 0 (untouched) to 1 (fully covered).
float Coverage(const Light& light, int x, int y)
{
    int inside = 0;
    for (int sy = 0; sy < kSamplesPerSide; ++sy) {
        for (int sx = 0; sx < kSamplesPerSide; ++sx) {
            inside += Inside(light, static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamplesPerSide,
                static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamplesPerSide);
        }
    }
    return static_cast<float>(inside) / (kSamplesPerSide * kSamplesPerSide);
}

std::vector<uint8_t> Draw(int width, int height, Colour backdrop, const std::vector<Light>& lights)
{
    std::vector<float> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = backdrop.r;
        rgb[i + 1] = backdrop.g;
        rgb[i + 2] = backdrop.b;
    }
    for (const Light& light : lights) {
        // The extra pixel makes up for truncating the centre: a lamp of radius 1.5 at x = 100.7
        // spans 99.2 to 102.2, and its box takes columns 97 to 103.
        const int reach = static_cast<int>(std::ceil(light.reach())) + 1;
        const int x0 = std::max(0, static_cast<int>(light.x) - reach),
                  x1 = std::min(width - 1, static_cast<int>(light.x) + reach);
        const int y0 = std::max(0, static_cast<int>(light.y) - reach),
                  y1 = std::min(height - 1, static_cast<int>(light.y) + reach);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float c = Coverage(light, x, y);
                if (c == 0) continue;
                float* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                // Moves the pixel towards the light's colour by its coverage: 0.03 under a quarter
                // of a 1.0 light becomes 0.2725. Where lights overlap, the later one lies on top.
                p[0] += c * (light.colour.r - p[0]);
                p[1] += c * (light.colour.g - p[1]);
                p[2] += c * (light.colour.b - p[2]);
            }
        }
    }
    std::vector<uint8_t> pixels(rgb.size());
    // Rounding waits until every light is blended, so no error builds up between them.
    std::transform(rgb.begin(), rgb.end(), pixels.begin(), Level);
    return pixels;
}

} // namespace night
