// The game's render queue: one buffer of packets, written on the game thread and executed in
// order on the queue thread (the render thread, or the game thread itself in single-thread mode).
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr uint32_t kQueueBufferSize = 4u << 20;
// Room kept past the limit, for packets that mods write without committing them.
inline constexpr uint32_t kQueueSafetyMargin = 64u << 10;
// A commit flushes once its end comes this close to the limit.
inline constexpr uint32_t kQueueFlushDistance = 1024;

// Gives the queue object its buffer and words, empty; renderThread sets the mode.
void CreateRenderQueue(bool renderThread);
void DestroyRenderQueue();

// The game's own senders: appends one packet (the command number, then payloadSize bytes, a
// multiple of 4) at the cursor and commits it.
void QueueCommand(uint32_t command, const void* payload, uint32_t payloadSize);

// Queue thread: executes the packets from `read` up to `end`, advancing `read`.
void ExecutePackets(char*& read, const char* end);

template <class T> T ReadPayload(char*& read)
{
    T value;
    std::memcpy(&value, read, sizeof value);
    read += sizeof value;
    return value;
}
