// The game thread's frame loop.
#pragma once

#include <cstdint>
#include <vector>

struct FrameImage {
    std::vector<uint8_t> pixels; // RGBA8, rows bottom-up
    int width = 0, height = 0;
};

// One frame, in the game's order; with readBack its finished image goes to LastFrameImage.
void RunFrame(bool readBack);
void ResetFrames();
uint32_t FramesRun();
void SetFramesRun(uint32_t count);
// Written on the queue thread by the frame-end command; read once the queue is idle.
FrameImage& LastFrameImage();
