// A window's close button, as a window manager passes its click on; and what a window shows.
#pragma once

#include <cstdint>
#include <vector>

// False when the display cannot be opened or the message not sent.
bool SendCloseMessage(const char* display, unsigned long window);

// The window's pixels as the X server has them, RGBA8 rows top-down (24-bit TrueColor displays,
// as the tests' Xvfb is). False when the display cannot be opened or the window read.
bool CaptureWindow(
    const char* display, unsigned long window, int& width, int& height, std::vector<uint8_t>& rgba);
