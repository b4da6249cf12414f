// PNG files of the game stand-in: backdrops read in, frames written out. Game thread.
#pragma once

#include <string>

#include "queue/frame.h"
#include "scene/scene.h"

// The colour PNG (any channel count, made RGBA) and, when depthPath is not null, the grey depth
// PNG of the same size (8 or 16 bits: 0 near to the largest level far). False, with the reason,
// when a file cannot be read or the sizes differ.
bool ReadBackdrop(const char* colourPath, const char* depthPath, BackdropImage& image, std::string& reason);
// The frame as an RGB PNG, top row first. False, with the reason, when there is no frame or the
// file cannot be written.
bool WriteFramePng(const char* path, const FrameImage& frame, std::string& reason);
