/*
 * Keeps one record per executed packet in a growing list, taking the viewport as the handler left
 * it. The list has no lock, so reading and clearing rely on an idle queue.
 */
#include "queue/trace.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "exports/host_internal.h"
#include "gl/gl_backend.h"

namespace {

bool enabled = false;
std::vector<GameStandInTraceRecord> entries;

} // namespace

void EnableTrace(bool on) { enabled = on; }

bool TraceEnabled() { return enabled; }

void TracePacket(uint32_t command, const char* payload, const char* end)
{
    GameStandInTraceRecord entry{};
    entry.command = command;
    entry.payloadWords = static_cast<uint32_t>(end - payload) / 4;
    // Other commands keep a zeroed payload and only their word count.
    if (command == kCommandTargetViewport) {
        const uint32_t words = std::min<uint32_t>(entry.payloadWords, GAME_STANDIN_TRACE_WORDS);
        std::memcpy(entry.payload, payload, words * 4);
    }
    GlGetViewport(entry.viewport);
    entries.push_back(entry);
}

void ClearTrace() { entries.clear(); }

int TraceCount() { return static_cast<int>(entries.size()); }

const GameStandInTraceRecord* TraceEntry(int index)
{
    // Adding or clearing entries invalidates this pointer.
    return index >= 0 && index < TraceCount() ? &entries[index] : nullptr;
}
