// PNG files of the preview tool: checking the user's images, the before/after image, labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int width = 0, height = 0;
    int channels = 4; // as the file holds them: 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
    std::vector<uint8_t> pixels; // RGBA8, rows top-down
};

// Reads a PNG file; `role` names it in the message ("the screenshot"). False with the reason in
// `error` when the file cannot be read or is not a PNG image.
bool LoadPng(const std::string& path, const char* role, Image& image, std::string& error);
bool WritePng(const std::string& path, const Image& image, std::string& error);

// An RGBA8 frame with its rows bottom-up (as GL reads them back), turned top-down.
Image FromBottomUp(const uint8_t* pixels, int width, int height);

// White text of that height (ascent to descent) from `x`, its baseline at `baseline`, blended over
// the image; nothing without the font (fonts-dejavu-core).
void DrawLabel(Image& image, int x, int baseline, float pixelHeight, const char* text);
// How far DrawLabel's text reaches from `x`; 0 without the font.
int LabelWidth(float pixelHeight, const char* text);

// `before` and `after` (of one size) side by side, under a strip that labels them.
Image SideBySide(const Image& before, const Image& after, const char* beforeLabel, const char* afterLabel);
