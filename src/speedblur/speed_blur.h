// The speed blur: layered, magnified copies of the frame drawn over it while the player's vehicle
// is fast, with the host's immediate-mode post-effect machinery.
#pragma once

#include <cstdint>

struct SpeedBlurLevel {
    float minSpeed;   // the lowest speed that draws this row
    int32_t layers;   // copies drawn
    int32_t zoomStep; // each layer's inset per side, in 1/400 of the texture span
    int32_t jitter;   // largest shake, in 1/250 of the texture span
};

inline constexpr int kSpeedBlurLevelCount = 7;
// Scanned from the last row down: the first whose minSpeed the speed reaches is drawn.
inline constexpr SpeedBlurLevel SpeedBlurLevels[kSpeedBlurLevelCount] = {
    {0.6f, 1, 4, 0},
    {0.7f, 2, 4, 0},
    {0.8f, 3, 4, 0},
    {0.9f, 3, 4, 0},
    {0.93f, 4, 4, 1},
    {0.96f, 4, 4, 2},
    {1.0f, 5, 4, 3},
};

// Resolves the speed blur's host symbols and binds Misc/SpeedFX. Returns the host function that the
// blur hooks, emu_FlushAltRenderTarget; null when the setting is off or the host lacks a symbol
// the blur needs (logged).
void* PrepareSpeedBlur();

// Replacement of emu_FlushAltRenderTarget(); the host's own function runs last, on every call.
void OnFlushAltRenderTarget();

// Decides from the host's switches, the player's vehicle and the cutscene state whether to draw
// and at which speed; marks the host's current-frame flag on every call.
void UpdateSpeedBlur();

// Writes the texture bounds into CPostEffects::ms_imf and draws the layers of one speed value.
void DrawSpeedBlur(float speed);
