// The handler of the mod's packets in the host's render queue.
#pragma once

// Replaces the host's handler of command 29; readPointer points just past the command number.
// Render thread.
void DispatchRenderCommand(char*& readPointer);
