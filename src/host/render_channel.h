// The transport of the mod's packets: they travel in the host's own render queue, under the host
// command number 29. The game thread pushes them, the render thread executes them in queue order
// with the host's commands; what each type means is the renderer's.
#pragma once

#include <cstdint>

#include "host/host_symbol_table.h"

struct RenderCommand {
    uint32_t commandId; // always 29
    uint32_t type;      // a RenderCommandType
    int32_t args[5];    // meaning by type; unused words are 0
};
static_assert(sizeof(RenderCommand) == 28);

// The host functions and the queue that a push uses.
struct ChannelHostSymbols {
    LV_HOST_RECORD(Channel)
};
extern ChannelHostSymbols ChannelHost;
// Looks them up, in the table's order; false (logged) when the host lacks one.
bool ResolveChannelHost();

// Appends one packet. Game thread.
void PushRenderCommand(
    uint32_t type, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0);
