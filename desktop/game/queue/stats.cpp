// Times the render thread's packets by the custom shader selected when they ran, and the packets of
// a mod's own work at the flush of the alternative target apart. While measuring, each packet's GL
// work is finished before its time is taken (llvmpipe draws asynchronously), so the time of a draw
// lands on the shader that drew it.
#include "queue/stats.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "exports/host_internal.h"
#include "standin_game.h"

namespace {

std::atomic<bool> measuring{false};
// Queue thread; read by the control entries while the queue is idle. The game's handle of a
// custom shader is the first member of its shader object, so the creation packet's pointer is
// the handle that selection packets carry.
std::vector<const void*> created;
int current = -1;            // creation index of the selected shader; -1: the game's own shading
int lastOfFrame = -1;        // the custom shader selected last in this frame
bool drawn = false;          // the selected custom shader has drawn since its selection
double pending = 0;          // shader work with no custom shader selected, in milliseconds
std::vector<double> elapsed; // milliseconds: [0] the game's own work, [1 + i] custom shader i
// The mod's command types whose work joins the next packet's; none at first.
uint32_t joinedFirst = 1, joinedLast = 0;

bool flushHookWork = false; // game thread
// The flush hook's packets that have not run yet, in queue order: noted by the game thread as it
// writes them, taken by the queue thread as each runs.
std::mutex hookPacketsMutex;
std::deque<const char*> hookPackets;
// Their number, changed under the mutex: a packet runs after it was noted and committed, so none
// pending means the packet running is not one, and most packets need no lock.
std::atomic<size_t> hookPacketsPending{0};
double flushHookMs = 0; // queue thread

// Whether the packet at `packet`, running now, is the flush hook's next one.
bool TakeHookPacket(const char* packet)
{
    if (hookPacketsPending.load(std::memory_order_acquire) == 0) return false;
    const std::lock_guard<std::mutex> lock(hookPacketsMutex);
    if (hookPackets.empty() || hookPackets.front() != packet) return false;
    hookPackets.pop_front();
    hookPacketsPending.store(hookPackets.size(), std::memory_order_release);
    return true;
}

bool Joined(uint32_t command, const char* payload)
{
    if (command != kCommandTargetViewport) return false;
    uint32_t type = 0;
    std::memcpy(&type, payload, sizeof type);
    return type >= joinedFirst && type <= joinedLast;
}

const void* PayloadPointer(const char* payload)
{
    const void* pointer = nullptr;
    std::memcpy(&pointer, payload, sizeof pointer);
    return pointer;
}

uint64_t Now()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void Add(int shader, double milliseconds)
{
    const auto bucket = static_cast<size_t>(shader + 1);
    if (elapsed.size() <= bucket) elapsed.resize(bucket + 1, 0.0);
    elapsed[bucket] += milliseconds;
}

bool IsShaderWork(uint32_t command)
{
    return command == kCommandShaderSelect || command == kCommandShaderUniform ||
        command == kCommandImmediateDraw || command == kCommandTargetViewport;
}

} // namespace

uint64_t ShaderTimeStart() { return measuring.load(std::memory_order_relaxed) ? Now() : 0; }

// A pass copies the frame before it selects its shader, and trails keep a copy after theirs: shader
// work between shaders goes to the next one selected, or to the frame's last one at the frame's end.
// A mod's packets after a shader's draw prepare the next draw (a pass that keeps its shader
// selected, as the fast path's stages do, halves the frame for the next one): they go to the shader
// that draws next.
void ShaderTimeEnd(uint32_t command, const char* payload, uint64_t started)
{
    const bool hookWork = TakeHookPacket(payload - sizeof command);
    if (command == kCommandShaderCreate) {
        created.push_back(PayloadPointer(payload));
        return; // compiling is start-up work, not frame work
    }
    if (command == kCommandFrameEnd) {
        Add(lastOfFrame, pending); // the read-back itself is the tool's, not the game's
        pending = 0;
        lastOfFrame = -1;
        return;
    }
    if (command == kCommandShaderSelect) {
        const auto found = std::find(created.begin(), created.end(), PayloadPointer(payload));
        current = found == created.end() ? -1 : static_cast<int>(found - created.begin());
        if (current >= 0) {
            Add(current, pending);
            pending = 0;
            lastOfFrame = current;
        }
        drawn = false;
    }
    if (command == kCommandImmediateDraw && current >= 0) {
        Add(current, pending);
        pending = 0;
        drawn = true;
    }
    if (started == 0 || Joined(command, payload)) return;
    glFinish();
    const double milliseconds = static_cast<double>(Now() - started) / 1e6;
    if (hookWork) {
        flushHookMs += milliseconds;
    } else if (!IsShaderWork(command)) {
        Add(-1, milliseconds);
    } else if (current >= 0 && !(drawn && command == kCommandTargetViewport)) {
        Add(current, milliseconds);
    } else {
        pending += milliseconds;
    }
}

void GameStandInMeasureShaderTimes(bool on)
{
    elapsed.clear();
    pending = 0;
    flushHookMs = 0;
    measuring.store(on, std::memory_order_relaxed);
}

int GameStandInShaderTimes(double* milliseconds, int capacity)
{
    const int count = static_cast<int>(std::max(elapsed.size(), created.size() + 1));
    for (int i = 0; i < capacity && i < count; ++i)
        milliseconds[i] = static_cast<size_t>(i) < elapsed.size() ? elapsed[i] : 0.0;
    return count;
}

double GameStandInFlushHookTime() { return flushHookMs; }

void SetFlushHookWork(bool on) { flushHookWork = on; }

bool FlushHookWork() { return flushHookWork; }

void NoteQueuedPacket(const char* packet)
{
    if (!flushHookWork) return;
    const std::lock_guard<std::mutex> lock(hookPacketsMutex);
    hookPackets.push_back(packet);
    hookPacketsPending.store(hookPackets.size(), std::memory_order_release);
}

void ForgetQueuedPackets()
{
    const std::lock_guard<std::mutex> lock(hookPacketsMutex);
    hookPackets.clear();
    hookPacketsPending.store(0, std::memory_order_release);
}

void GameStandInJoinModCommands(uint32_t first, uint32_t last)
{
    joinedFirst = first;
    joinedLast = last;
}
