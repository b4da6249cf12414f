// Commit, process and flush of the render queue, and the execution of its packets by number.
#include "queue/render_queue.h"

#include <array>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "exports/host_internal.h"
#include "exports/host_symbols.h"
#include "queue/render_thread.h"
#include "queue/stats.h"
#include "queue/trace.h"

namespace {

// The queue object the mods find through `renderQueue`, with its mutex and buffer.
struct QueueState {
    RenderQueue queue;
    std::mutex mutex;
    std::unique_ptr<char[]> storage;
    bool executingInline = false; // single-thread mode: the pusher is executing the packets
} Queue;

using Handler = void (*)(char*&);

constexpr std::array<Handler, kHostCommandCount> MakeHandlerTable()
{
    std::array<Handler, kHostCommandCount> table{};
    table[kCommandRenderInit] = &RQ_Command_rqInit;
    table[kCommandSetAltTarget] = &RQ_Command_rqSetAltRenderTarget;
    table[kCommandEndShadowPass] = &RQ_Command_rqEndShadowPass;
    table[kCommandDrawScene] = &RQ_Command_rqDrawScene;
    table[kCommandFlushAltTarget] = &RQ_Command_rqFlushAltRenderTarget;
    table[kCommandShaderCreate] = &RQ_Command_rqShaderCreate;
    table[kCommandShaderSelect] = &RQ_Command_rqShaderSelect;
    table[kCommandShaderUniform] = &RQ_Command_rqShaderUniform;
    table[kCommandImmediateDraw] = &RQ_Command_rqImmediateDraw;
    table[kCommandFrameEnd] = &RQ_Command_rqFrameEnd;
    table[kCommandSetBackdrop] = &RQ_Command_rqSetBackdrop;
    table[kCommandShaderReplace] = &RQ_Command_rqShaderReplace;
    table[kCommandPostFxStore] = &RQ_Command_rqPostFxStore;
    table[kCommandPostFxSet] = &RQ_Command_rqPostFxSet;
    table[kCommandPostFxRestore] = &RQ_Command_rqPostFxRestore;
    table[kCommandIm2DPrimitive] = &RQ_Command_rqIm2DPrimitive;
    table[kCommandDraw2d] = &RQ_Command_rqDraw2d;
    table[kCommandTargetViewport] = &RQ_Command_rqTargetViewport;
    return table;
}
constexpr std::array<Handler, kHostCommandCount> handlers = MakeHandlerTable();

// Publishes every packet written up to the cursor, the mods' uncommitted ones included. The
// release store pairs with the queue thread's acquire load of `committed`.
void Commit(RenderQueue& q)
{
    if (q.commitHoldsMutex) OS_MutexObtain(q.mutex);
    q.committed.store(q.cursor, std::memory_order_release);
    if (q.commitHoldsMutex) OS_MutexRelease(q.mutex);
    if (q.runsOnRenderThread) WakeRenderThread();
}

bool NearLimit(const RenderQueue& q)
{
    const auto end = reinterpret_cast<uint32_t>(q.committed.load(std::memory_order_relaxed));
    return end + kQueueFlushDistance > reinterpret_cast<uint32_t>(q.limit);
}

void Rewind(RenderQueue& q)
{
    q.readPointer = q.bufferStart;
    q.cursor = q.bufferStart;
    q.committed.store(q.bufferStart, std::memory_order_release);
    ForgetQueuedPackets();
}

void ExecutePacket(char*& read)
{
    // Here and not only in the game's own handlers: a mod's hook replaces a handler, and its
    // replacement must run on the queue thread too.
    assert(OnQueueThread());
    const auto command = ReadPayload<uint32_t>(read);
    if (command >= handlers.size() || handlers[command] == nullptr) {
        // The stream cannot be read past a packet of unknown length.
        fprintf(stderr, "libGTASA.so: render queue: unknown command %u\n", static_cast<unsigned>(command));
        abort();
    }
    const char* payload = read;
    const uint64_t started = ShaderTimeStart();
    handlers[command](read);
    ShaderTimeEnd(command, payload, started);
    if (TraceEnabled()) TracePacket(command, payload, read);
}

} // namespace

RenderQueue* renderQueue = &Queue.queue;

void CreateRenderQueue(bool renderThread)
{
    Queue.storage = std::make_unique<char[]>(kQueueBufferSize);
    RenderQueue& q = Queue.queue;
    q.runsOnRenderThread = renderThread ? 1 : 0;
    q.commitHoldsMutex = renderThread ? 1 : 0;
    q.mutex = &Queue.mutex;
    q.bufferStart = Queue.storage.get();
    q.bufferEnd = q.bufferStart + kQueueBufferSize;
    q.limit = q.bufferEnd - kQueueSafetyMargin;
    q.lastCommand = 0;
    Rewind(q);
}

void DestroyRenderQueue()
{
    Queue.queue.bufferStart = Queue.queue.bufferEnd = Queue.queue.limit = nullptr;
    Queue.queue.readPointer = Queue.queue.cursor = nullptr;
    Queue.queue.committed.store(nullptr, std::memory_order_relaxed);
    Queue.storage.reset();
}

void QueueCommand(uint32_t command, const void* payload, uint32_t payloadSize)
{
    assert(payloadSize % 4 == 0);
    RenderQueue& q = *renderQueue;
    if (q.cursor + sizeof command + payloadSize > q.limit) q.Flush();
    std::memcpy(q.cursor, &command, sizeof command);
    if (payloadSize != 0) std::memcpy(q.cursor + sizeof command, payload, payloadSize);
    NoteQueuedPacket(q.cursor);
    q.cursor += sizeof command + payloadSize;
    q.lastCommand = command;
    Commit(q);
    if (q.runsOnRenderThread == 0) q.Process();
    if (NearLimit(q)) q.Flush();
}

void ExecutePackets(char*& read, const char* end)
{
    while (read < end) ExecutePacket(read);
}

void RenderQueue::Process()
{
    Commit(*this);
    if (runsOnRenderThread != 0) return;
    // Single-thread mode: no handler queues commands, so the pusher never re-enters here.
    assert(!Queue.executingInline);
    Queue.executingInline = true;
    ExecutePackets(readPointer, committed.load(std::memory_order_acquire));
    Queue.executingInline = false;
}

void RenderQueue::Flush()
{
    Process();
    if (runsOnRenderThread != 0) {
        const std::unique_lock<std::mutex> idle = WaitForRenderThread(*this);
        Rewind(*this);
    } else {
        Rewind(*this);
    }
    flushedSinceSwap = true;
}
