// Game-thread replacements of host code whose whole work is to queue one render-thread command.
#pragma once

// Replaces the host's only sender of command 29 with the mod's Viewport command.
void OnRenderTargetViewport(int x, int y, unsigned int width, unsigned int height);

// Replaces the host function behind the stored pointer at kReattachDepthPointer: queues AttachDepth
// while the host's shadowTarget is set.
void ReattachDepthHook();
