// The mod's packets in the host's own render queue, under the host command number 29: the game
// thread pushes them, the render thread executes them in queue order with the host's commands.
#pragma once

#include <cstdint>

enum RenderCommandType : uint32_t {
    Viewport = 0,
    ActiveTexture = 1,
    BindTexture = 2,
    CreateTargets = 3,
    CopyScreen = 4,
    LogProgram = 6,
    AttachDepth = 7,
    // The fast path's actions (Misc/FastPath): its targets, framebuffer objects and copies.
    StartFastFrame = 8,
    DrawInto = 9,    // target (-1: the host's framebuffer), target whose texture to bind (-1: none)
    BindTarget = 10, // target whose texture to bind on the active unit
    Downsample = 11, // from, to
    KeepTargets = 12,
    CheckProgram = 13, // set of per-pixel effects whose assembled program to check
    // GPU timing, while the menu's Stats page is shown or Misc/Stats is on.
    TimeFrame = 14,  // a frame's effects start: the frame before ends
    StartTimer = 15, // timer whose query runs from here on (the one running ends)
    StopTimers = 16,
};

struct RenderCommand {
    uint32_t commandId; // always 29
    uint32_t type;      // a RenderCommandType
    int32_t args[5];    // meaning by type; unused words are 0
};
static_assert(sizeof(RenderCommand) == 28);

// Appends one packet. Game thread.
void PushRenderCommand(
    RenderCommandType type, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0);

// Replaces the host's only sender of command 29 with the mod's Viewport command.
void OnRenderTargetViewport(int x, int y, unsigned int width, unsigned int height);
