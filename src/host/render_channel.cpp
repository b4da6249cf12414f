#include "host/render_channel.h"

#include "host/host_layout.h"
#include "host/host_symbols.h"

ChannelHostSymbols ChannelHost = {};

bool ResolveChannelHost() { return LV_HOST_RESOLVE(Channel, ChannelHost, HostPhase::AtSetUp); }

void PushRenderCommand(uint32_t type, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4)
{
    auto* queue = HostPointer<RenderQueueView>(*ChannelHost.renderQueue);

    const uint32_t at = queue->cursor;
    queue->cursor = at + sizeof(RenderCommand);
    queue->lastCommand = kModCommandNumber;
    // Word by word, straight into the host's buffer, whose packets are word-aligned.
    RenderCommand* packet = HostPointer<RenderCommand>(at);
    packet->commandId = kModCommandNumber;
    packet->type = type;
    packet->args[0] = a0;
    packet->args[1] = a1;
    packet->args[2] = a2;
    packet->args[3] = a3;
    packet->args[4] = a4;

    // Only the commit is made under the host's mutex, and only when the host asks for it.
    void* mutex = HostPointer<void>(queue->mutex);
    if (queue->commitWithMutex != 0) ChannelHost.OS_MutexObtain(mutex);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    __atomic_fetch_or(&queue->position, 0u, __ATOMIC_SEQ_CST);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    if (queue->commitWithMutex != 0) ChannelHost.OS_MutexRelease(mutex);

    if (queue->hasRenderThread == 0) ChannelHost.RenderQueue_Process(queue);
    if (__atomic_load_n(&queue->position, __ATOMIC_RELAXED) + kFlushMargin > queue->limit)
        ChannelHost.RenderQueue_Flush(queue);
}
