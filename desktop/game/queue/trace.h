// The execution trace: one entry per packet the queue thread executed, for tests.
#pragma once

#include <cstdint>

#include "standin_game.h"

// Set while no packet is executing (at start-up).
void EnableTrace(bool enabled);
bool TraceEnabled();
// Queue thread, after a packet's handler: its payload ran from `payload` to `end`.
void TracePacket(uint32_t command, const char* payload, const char* end);
// Game thread, while the queue is idle.
void ClearTrace();
int TraceCount();
const GameStandInTraceRecord* TraceEntry(int index);
