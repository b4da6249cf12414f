// The second path through the effects, chosen by Misc/FastPath: the passes draw into the mod's own
// framebuffer objects instead of copying the frame before each of them, the bloom and depth of
// field blurs run at a fraction of the screen, and colour correction, vignette, emboss and trails
// are one draw. Game thread: it only queues work, as the passes do.
#pragma once

#include "host/host_layout.h"
#include "renderer/compositor.h"

// The per-pixel effects' file, made into a program the first time the fast path needs it.
inline constexpr char kCombinedShaderFile[] = "combined.glsl";

// Queues the frame's effects on the fast path. False when they must run as designed this frame:
// its targets do not exist at this screen size yet, or it could not make them.
bool ComposeFastFrame(const FrameEffects& on);
