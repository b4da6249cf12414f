// Fuzzes the render-thread dispatcher with arbitrary packets. The input is the host's queue: 28
// bytes per packet, the command number and then the 24 bytes that DispatchRenderCommand owns (a
// trailing part packet is dropped). Every packet must advance the read pointer by exactly 24
// bytes and make exactly the GL calls of its type with its argument words.
//
// Each packet is dispatched twice: once alone, at the very end of an allocation of its own, with
// its fifth argument word poisoned (the dispatcher reads at most four) and at each of the four
// byte alignments in turn; and once in a queue buffer of all the packets, read as the host reads
// it, which must end exactly at the buffer's end.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "host/render_channel.h"
#include "modframe/gles.h"
#include "recording_gl.h"
#include "renderer/render_thread/dispatch.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"

namespace {

constexpr size_t kCommandBytes = sizeof(RenderCommand::commandId);
constexpr size_t kPacketBytes = sizeof(RenderCommand);
constexpr size_t kPayloadBytes = kPacketBytes - kCommandBytes; // what the dispatcher consumes
constexpr size_t kReadBytes = kPayloadBytes - sizeof(int32_t); // all but the fifth argument word

RsGlobalView screen{0, 1280, 720};

using Calls = std::vector<recgl::Call>;

// The GL calls a packet's type makes, where they are fixed by its words.
void CheckCalls(const uint8_t* payload)
{
    int32_t words[5];
    memcpy(words, payload, sizeof words);
    const auto type = static_cast<uint32_t>(words[0]);
    const int32_t* a = words + 1;
    const Calls& calls = recgl::Calls();
    switch (type) {
    case Viewport:
        FUZZ_CHECK(calls == Calls{{"glViewport", {a[0], a[1], a[2], a[3]}}});
        break;
    case ActiveTexture:
        FUZZ_CHECK(calls == Calls{{"glActiveTexture", {static_cast<uint32_t>(a[0])}}});
        break;
    case BindTexture:
        FUZZ_CHECK(calls == Calls{{"glBindTexture", {GL_TEXTURE_2D, static_cast<uint32_t>(a[0])}}});
        break;
    case CreateTargets:
        // Remade at the current viewport: asked for first.
        FUZZ_CHECK(!calls.empty() && calls.front() == recgl::Call{"glGetIntegerv", {GL_VIEWPORT}});
        break;
    case CopyScreen:
        FUZZ_CHECK(calls ==
            Calls{{"glCopyTexSubImage2D", {GL_TEXTURE_2D, 0, 0, 0, 0, 0, screen.width, screen.height}}});
        break;
    case LogProgram:
        FUZZ_CHECK(calls == Calls{{"glGetIntegerv", {GL_CURRENT_PROGRAM}}});
        break;
    case AttachDepth: {
        FUZZ_CHECK(calls.size() == 1 && calls[0].name == "glFramebufferTexture2D");
        const std::vector<int64_t>& args = calls[0].args;
        FUZZ_CHECK(args.size() == 5 && args[0] == GL_FRAMEBUFFER && args[1] == GL_DEPTH_ATTACHMENT);
        FUZZ_CHECK(args[2] == GL_TEXTURE_2D && (args[3] == 0 || args[3] == kDepthTexture) && args[4] == 0);
        break;
    }
    case StartFastFrame:
        // The host's framebuffers and viewport are noted first, whatever is made after.
        FUZZ_CHECK(
            calls.size() >= 3 && calls[0] == recgl::Call{"glGetIntegerv", {GL_DRAW_FRAMEBUFFER_BINDING}});
        FUZZ_CHECK(calls[1] == recgl::Call{"glGetIntegerv", {GL_READ_FRAMEBUFFER_BINDING}});
        FUZZ_CHECK(calls[2] == recgl::Call{"glGetIntegerv", {GL_VIEWPORT}});
        break;
    case DrawInto:
        // Only targets that exist are bound; the host's framebuffer always is.
        for (const recgl::Call& call : calls) {
            FUZZ_CHECK(call.name == "glBindFramebuffer" || call.name == "glViewport" ||
                call.name == "glBindTexture");
        }
        if (a[0] == -1) FUZZ_CHECK(calls.size() >= 3 && calls[0].name == "glBindFramebuffer");
        break;
    case BindTarget:
        FUZZ_CHECK(calls.empty() || (calls.size() == 1 && calls[0].name == "glBindTexture"));
        break;
    case ScaleTarget:
        FUZZ_CHECK(calls.empty() || (calls.size() == 3 && calls[2].name == "glBlitFramebuffer"));
        break;
    case KeepTargets:
        FUZZ_CHECK(!calls.empty() && calls.front() == recgl::Call{"glGetIntegerv", {GL_VIEWPORT}});
        break;
    case TimeFrame:
    case StartTimer:
    case StopTimers:
        // Only the timer extension's calls, looked up through EGL the first time.
        for (const recgl::Call& call : calls) {
            const bool query = call.name == "glGenQueriesEXT" || call.name == "glBeginQueryEXT" ||
                call.name == "glEndQueryEXT" || call.name == "glGetQueryObjectuivEXT" ||
                call.name == "glGetQueryObjectui64vEXT";
            FUZZ_CHECK(query || call.name.rfind("eglGetProcAddress ", 0) == 0 ||
                call == recgl::Call{"glGetString", {GL_EXTENSIONS}} ||
                call == recgl::Call{"glGetIntegerv", {GL_GPU_DISJOINT_EXT}});
        }
        break;
    default:
        FUZZ_CHECK(calls.empty()); // consumed and ignored
        break;
    }
}

void Dispatch(char*& readPointer)
{
    recgl::Reset();
    const char* const start = readPointer;
    DispatchRenderCommand(readPointer);
    FUZZ_CHECK(readPointer == start + kPayloadBytes);
    CheckCalls(reinterpret_cast<const uint8_t*>(start));
}

void DispatchAlone(const uint8_t* packet, size_t misalignment)
{
    const size_t size = misalignment + kPacketBytes;
    const std::unique_ptr<char[]> block(new char[size]);
    char* const command = block.get() + misalignment;
    memcpy(command, packet, kPacketBytes);
    char* const fifthWord = command + kCommandBytes + kReadBytes;
    // The allocation ends with the packet, so the poison covers exactly the fifth word.
    ASAN_POISON_MEMORY_REGION(fifthWord, sizeof(int32_t));
    char* readPointer = command + kCommandBytes;
    Dispatch(readPointer);
    ASAN_UNPOISON_MEMORY_REGION(fifthWord, sizeof(int32_t));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RendererHost.RsGlobal = &screen;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t packets = size / kPacketBytes;
    for (size_t i = 0; i < packets; ++i) DispatchAlone(data + i * kPacketBytes, i % 4);

    const size_t bytes = packets * kPacketBytes;
    const std::unique_ptr<char[]> queue(new char[bytes]);
    if (bytes > 0) memcpy(queue.get(), data, bytes);
    char* readPointer = queue.get();
    char* const end = queue.get() + bytes;
    while (readPointer < end) {
        readPointer += kCommandBytes; // the host reads the command number
        Dispatch(readPointer);
    }
    FUZZ_CHECK(readPointer == end);
    return 0;
}
