// The renderer's record of host symbols, which both of its threads read: the game thread's passes
// call the host's shader functions, and both threads read the screen size.
#pragma once

#include <cstdint>

#include "host/host_symbols.h"

struct RendererHostSymbols {
    LV_HOST_RECORD(Renderer)
};
extern RendererHostSymbols RendererHost;
// Looks the renderer's rows up, in the table's order; false (logged) when the host lacks one it
// needs.
bool ResolveRendererHost();

// The screen size, read from `RsGlobal` at each use.
inline int32_t ScreenWidth() { return host::ScreenWidth(RendererHost.RsGlobal); }
inline int32_t ScreenHeight() { return host::ScreenHeight(RendererHost.RsGlobal); }
