// Render-thread time per custom shader, for the preview tool's statistics. Queue thread.
#pragma once

#include <cstdint>

// Around each packet's handler: the start returns the time to pass to the end (0 while nothing is
// measured); the end notes shader creations and selections and, while measuring, adds the
// packet's time to the shader it belongs to.
uint64_t ShaderTimeStart();
void ShaderTimeEnd(uint32_t command, const char* payload, uint64_t started);

// Game thread: while on, the packets queued are a mod's own work in its replacement of
// emu_FlushAltRenderTarget (outside the game's function, which it calls as the original); they
// are timed apart from the game's and the shaders' (GameStandInFlushHookTime).
void SetFlushHookWork(bool on);
bool FlushHookWork();
// Game thread, by the game's sender before it commits the packet written at `packet`.
void NoteQueuedPacket(const char* packet);
// At the queue's rewind, when every packet written has run.
void ForgetQueuedPackets();
