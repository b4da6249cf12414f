// Night frames with small lights, drawn at 8 x 8 samples a pixel and box-filtered, for measuring
// what bloom keeps of them: lamps of several radii, a one-pixel neon line and a lit window on a
// dark backdrop. Two sets of lights that differ in place, colour and backdrop: one to tune on,
// one held out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace night {

struct Colour {
    float r, g, b;
};

struct Light {
    enum Kind { Lamp, Neon, Window } kind;
    std::string name;
    float x, y;   // centre, in pixels from the top left
    float width;  // a lamp's radius, a neon line's length, a window's width
    float height; // a window's height (a neon line is one pixel wide)
    float angle;  // a neon line's direction, in radians
    Colour colour;
    float reach() const; // the light's extent from its centre, in pixels
};

inline constexpr int kSamplesPerSide = 8;

// The lights of a set on a screen of that size, each in a cell of its own: set 0 to tune on,
// set 1 held out.
std::vector<Light> LightSet(int set, int width, int height);
// The backdrop of a set.
Colour Backdrop(int set);

// Share of the pixel at (x, y) (its top left corner) that the light covers, from its samples.
float Coverage(const Light& light, int x, int y);

// RGB, 8 bits a channel, rows top-down: the lights over the backdrop.
std::vector<uint8_t> Draw(int width, int height, Colour backdrop, const std::vector<Light>& lights);

} // namespace night
