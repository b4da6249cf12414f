// The play window: SDL2 with its software renderer, so that it needs nothing of the display's GL
// (the game keeps its own EGL context, without a surface). Each frame is copied into a streaming
// texture, with a status bar of three lines of text under it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "images.h"

// What the frame area shows: the frame with the mod, the frame without it, or both halves.
enum class FrameView { WithMod, SideBySide, WithoutMod };

// Opens a window for frames of width × height. False with the reason in `error` when there is no
// display to open it on (or SDL cannot start).
bool OpenWindow(int width, int height, std::string& error);
// The lines of the status bar, drawn from now on (three at most).
void SetStatus(const std::vector<std::string>& lines);
// Shows a frame (RGBA8 rows bottom-up, as the game reads them back); `without` is the frame
// without the mod, used by the views that show it.
void ShowFrame(const uint8_t* with, const uint8_t* without, FrameView view);
// What the window shows now, status bar included, rows top-down; until the next frame.
Image WindowImage();
void CloseWindow();
