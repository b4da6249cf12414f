// The render-thread cost of DispatchRenderCommand over a buffer of the mod's packets, against the
// floor of a bare switch making the same GL calls from the same words, called the same way. It
// runs with no GL context current, so every GL call lands in the GL library's no-op entry and
// records nothing: what is left is the reading and the choosing.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "bench/bench_util.h"
#include "host/host_layout.h"
#include "host/render_channel.h"
#include "modframe/gles.h"
#include "renderer/render_thread/dispatch.h"
#include "renderer/render_thread/render_commands.h"

namespace {

constexpr int kPacketsPerRound = 200000;
// A frame's mix of the plain state packets: bindings, unit selections and a viewport.
constexpr RenderCommandType kMix[] = {BindTexture, ActiveTexture, BindTexture, ActiveTexture, Viewport};
constexpr int kBufferPackets = 1000;
std::vector<RenderCommand> packets;

void MakePackets()
{
    packets.clear();
    for (int i = 0; i < kBufferPackets; ++i) {
        const RenderCommandType type = kMix[i % std::size(kMix)];
        RenderCommand packet{kModCommandNumber, type, {0, 0, 0, 0, 0}};
        if (type == BindTexture) packet.args[0] = 65450 + i % 4;
        if (type == ActiveTexture) packet.args[0] = static_cast<int32_t>(GL_TEXTURE0 + i % 3);
        if (type == Viewport) packet.args[2] = 1280, packet.args[3] = 720;
        packets.push_back(packet);
    }
}

// The bare handler, called per packet as the host calls any handler of its queue.
__attribute__((noinline)) void BareSwitch(char*& read)
{
    int32_t words[5];
    std::memcpy(words, read, sizeof words);
    read += sizeof(RenderCommand) - sizeof(uint32_t);
    const int32_t* a = words + 1;
    switch (static_cast<uint32_t>(words[0])) {
    case Viewport:
        glViewport(a[0], a[1], a[2], a[3]);
        break;
    case ActiveTexture:
        glActiveTexture(static_cast<GLenum>(a[0]));
        break;
    case BindTexture:
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(a[0]));
        break;
    default:
        break;
    }
}

// As the host's queue loop does: reads the command number, then hands the rest to the handler.
template <void (*Handler)(char*&)> void Handle(int calls)
{
    int done = 0;
    while (done < calls) {
        char* read = reinterpret_cast<char*>(packets.data());
        for (int i = 0; i < kBufferPackets && done < calls; ++i, ++done) {
            read += sizeof(uint32_t);
            Handler(read);
        }
    }
}

} // namespace

void RunDispatchBench()
{
    bench::PrintSection("render channel (render thread, no GL context: the GL library's no-op entries)");
    MakePackets();
    bench::PrintHeader();
    bench::PrintRatio("DispatchRenderCommand / bare switch",
        bench::Compare(Handle<DispatchRenderCommand>, Handle<BareSwitch>, kPacketsPerRound), 1.5);
}
