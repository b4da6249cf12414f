// The vocabulary of the mod's packets: what the game thread asks the render thread to do. The
// host's transport (host/render_channel.h) carries each as the packet's type word.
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
    DrawInto = 9,     // target (-1: the host's framebuffer), target whose texture to bind (-1: none)
    BindTarget = 10,  // target whose texture to bind on the active unit
    ScaleTarget = 11, // from, to
    KeepTargets = 12,
    CheckProgram = 13, // place in CheckedPrograms of a program whose compile and link to check
    // GPU timing, while the menu's Stats page is shown or Misc/Stats is on.
    TimeFrame = 14,  // a frame's effects start: the frame before ends
    StartTimer = 15, // timer whose query runs from here on (the one running ends)
    StopTimers = 16,
};
