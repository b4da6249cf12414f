// Times the render thread's packets by the custom shader selected when they ran. While measuring,
// each packet's GL work is finished before its time is taken (llvmpipe draws asynchronously), so
// the time of a draw lands on the shader that drew it.
#include "queue/stats.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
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
double pending = 0;          // shader work with no custom shader selected, in milliseconds
std::vector<double> elapsed; // milliseconds: [0] the game's own work, [1 + i] custom shader i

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
void ShaderTimeEnd(uint32_t command, const char* payload, uint64_t started)
{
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
    }
    if (started == 0) return;
    glFinish();
    const double milliseconds = static_cast<double>(Now() - started) / 1e6;
    if (!IsShaderWork(command)) {
        Add(-1, milliseconds);
    } else if (current >= 0) {
        Add(current, milliseconds);
    } else {
        pending += milliseconds;
    }
}

void GameStandInMeasureShaderTimes(bool on)
{
    elapsed.clear();
    pending = 0;
    measuring.store(on, std::memory_order_relaxed);
}

int GameStandInShaderTimes(double* milliseconds, int capacity)
{
    const int count = static_cast<int>(std::max(elapsed.size(), created.size() + 1));
    for (int i = 0; i < capacity && i < count; ++i)
        milliseconds[i] = static_cast<size_t>(i) < elapsed.size() ? elapsed[i] : 0.0;
    return count;
}
