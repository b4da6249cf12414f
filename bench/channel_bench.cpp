// The cost of one push into the host's render queue against the floor of the same work done bare:
// the seven words, two full fences and the atomic operation.
#include <cstdint>
#include <vector>

#include "bench/bare_push.h"
#include "bench/bench_util.h"
#include "host/host_symbols.h"
#include "host/render_channel.h"
#include "renderer/render_thread/render_commands.h"

namespace {

// Both loops go back to the buffer's start after this many packets: 1024 packets of 7 words take
// 7168 words, and the buffer holds 7232.
constexpr int kPacketsPerRewind = 1024;
RenderQueueView queueView{};
uint32_t queueObject = 0;
std::vector<uint32_t> buffer(kPacketsPerRewind * 7 + 64);

void NoHostCall(void*) { }

uint32_t BufferStart() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer.data())); }

void Pushes(int calls)
{
    for (int i = 0; i < calls; ++i) {
        // A round starts at i = 0, so it rewinds first whatever the last round left. A round of
        // 200000 calls rewinds 196 times, the last at i = 199680.
        if (i % kPacketsPerRewind == 0) queueView.cursor = BufferStart();
        PushRenderCommand(BindTexture, 65450, i);
    }
}

void BarePushes(int calls)
{
    uint32_t cursor = BufferStart();
    for (int i = 0; i < calls; ++i) {
        if (i % kPacketsPerRewind == 0) cursor = BufferStart();
        // The floor's cursor is a local, but its atomic operation falls on the queue's own
        // position word. It ORs in 0, so position keeps its value.
        bench::BarePush(cursor, &queueView.position, BindTexture, 65450, static_cast<uint32_t>(i));
        cursor += sizeof(RenderCommand);
    }
}

} // namespace

void RunChannelBench()
{
    queueView.hasRenderThread = 1;
    queueView.commitWithMutex = 0;
    queueView.position = BufferStart();
    // Not the buffer's end: the rewind in Pushes is what keeps the writes inside the buffer.
    queueView.limit = 0xFFFFFFFFu - 4096;
    queueObject = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&queueView));
    ChannelHost.renderQueue = &queueObject;
    ChannelHost.OS_MutexObtain = NoHostCall;
    ChannelHost.OS_MutexRelease = NoHostCall;
    ChannelHost.RenderQueue_Process = NoHostCall;
    ChannelHost.RenderQueue_Flush = NoHostCall;

    bench::PrintSection("render channel (game thread)");
    bench::PrintHeader();
    bench::PrintRatio("PushRenderCommand / bare push", bench::Compare(Pushes, BarePushes, 200000), 1.5);
}
