// The play window: SDL2 with its software renderer, so that it needs nothing of the display's GL
// (the game keeps its own EGL context, without a surface). Each frame is copied into a streaming
// texture and drawn scaled to fit the window with its aspect, above a status bar whose lines wrap
// onto as many rows as the window's width needs.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_rect.h>

#include <cstdint>
#include <string>
#include <vector>

#include "images.h"

// What the frame area shows: the frame with the mod; split, with the mod left of the split line
// (where the mod's menu is) and without it right of it; or the frame without the mod.
enum class FrameView { WithMod, Split, WithoutMod };

// Opens a resizable window for frames of width × height, at their size when it fits the display,
// else scaled down to fit it. False with the reason in `error` when there is no display to open it
// on (or SDL cannot start).
bool OpenWindow(int width, int height, std::string& error);
// The lines of the status bar, drawn from now on, each wrapped to the window's width.
void SetStatus(const std::vector<std::string>& lines);
// A resize, or the mouse dragging the split line (the left button held over the frame): true when
// the event was the window's own.
bool TakeWindowEvent(const SDL_Event& event);
// Shows a frame (RGBA8 rows bottom-up, as the game reads them back); `without` is the frame
// without the mod, used by the views that show it.
void ShowFrame(const uint8_t* with, const uint8_t* without, FrameView view);
// Pixels (ARGB8888 with alpha, rows top-down, `width` wide) drawn over the frame's top right from
// the next frame on, the tuning panel's; none when empty.
void SetPanel(const std::vector<uint32_t>& pixels, int width);
// Where they are drawn in the window; empty when there are none.
SDL_Rect PanelPlace();
// The frame as the window shows it, at the frame's own size, with the status bar under it wrapped
// to that width, and the panel over it; rows top-down; until the next frame.
Image WindowImage();
void CloseWindow();

// The rows that `line` takes in a bar `width` pixels wide: broken after its separators (", " and
// " | "), or anywhere within a part too wide on its own.
std::vector<std::string> WrapStatusLine(const std::string& line, int width);
