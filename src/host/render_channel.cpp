#include "host/render_channel.h"

#include "host/host_layout.h"
#include "host/host_symbols.h"
#include "host/thread_check.h"

void PushRenderCommand(RenderCommandType type, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4)
{
    auto* q = HostPointer<RenderQueueView>(*host::renderQueue);

    const uint32_t p = q->cursor;
    q->cursor = p + sizeof(RenderCommand);
    q->lastCommand = kModCommandNumber;
    // Word by word, straight into the host's buffer, whose packets are word-aligned.
    RenderCommand* packet = HostPointer<RenderCommand>(p);
    packet->commandId = kModCommandNumber;
    packet->type = type;
    packet->args[0] = a0;
    packet->args[1] = a1;
    packet->args[2] = a2;
    packet->args[3] = a3;
    packet->args[4] = a4;

    // Only the commit is made under the host's mutex, and only when the host asks for it.
    void* mutex = HostPointer<void>(q->mutex);
    if (q->commitWithMutex != 0) host::OS_MutexObtain(mutex);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    __atomic_fetch_or(&q->position, 0u, __ATOMIC_SEQ_CST);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    if (q->commitWithMutex != 0) host::OS_MutexRelease(mutex);

    if (q->hasRenderThread == 0) host::RenderQueue_Process(q);
    if (__atomic_load_n(&q->position, __ATOMIC_RELAXED) + kFlushMargin > q->limit) host::RenderQueue_Flush(q);
}

void OnRenderTargetViewport(int x, int y, unsigned int width, unsigned int height)
{
    ExpectGameThread(__func__);
    // The host's own sender is never called, so its viewport packet is never queued.
    PushRenderCommand(Viewport, x, y, static_cast<int32_t>(width), static_cast<int32_t>(height), 0);
}
