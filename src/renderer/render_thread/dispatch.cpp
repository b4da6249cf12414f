// The render-thread side of the channel: every packet numbered 29 is the mod's, and its type picks
// one action of the switch below (a switch: an indirect call per packet measured slower).
#include "renderer/render_thread/dispatch.h"

#include <cstddef>
#include <cstring>

#include "host/render_channel.h"
#include "host/thread_check.h"
#include "modframe/gles.h"
#include "modframe/log_texts.h"
#include "renderer/render_thread/fast_targets.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/gpu_timers.h"
#include "renderer/render_thread/program_checks.h"
#include "renderer/render_thread/render_commands.h"

namespace {

// The action of each RenderCommandType; a type without one is consumed and ignored.
void RunAction(uint32_t type, const int32_t* args)
{
    switch (type) {
    case Viewport:
        glViewport(args[0], args[1], args[2], args[3]);
        break;
    case ActiveTexture:
        glActiveTexture(static_cast<GLenum>(args[0]));
        break;
    case BindTexture:
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(args[0]));
        break;
    case CreateTargets:
        CreateFrameTargets();
        break;
    case CopyScreen:
        CopyFramebufferToTexture();
        break;
    case LogProgram: {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        logline::CurrentProgram(program);
        break;
    }
    case AttachDepth:
        AttachDepthTexture();
        break;
    case StartFastFrame:
        BeginFastFrame();
        break;
    case DrawInto:
        DrawIntoFastTarget(args[0], args[1]);
        break;
    case BindTarget:
        BindFastTexture(args[0]);
        break;
    case ScaleTarget:
        ScaleFastTarget(args[0], args[1]);
        break;
    case KeepTargets:
        KeepFrameTargets();
        break;
    case CheckProgram:
        CheckProgramStatus(args[0]);
        break;
    case TimeFrame:
        TimeGpuFrame();
        break;
    case StartTimer:
        StartGpuTimer(args[0]);
        break;
    case StopTimers:
        StopGpuTimers();
        break;
    default:
        break;
    }
}

} // namespace

void DispatchRenderCommand(char*& readPointer)
{
    ExpectRenderThread(__func__);
    // The host has read the command number; the packet's type and arguments follow, read
    // unaligned-safe, since the host's buffer gives no alignment promise beyond its own. No action
    // uses the fifth argument word, so it is not read.
    constexpr size_t kFrom = offsetof(RenderCommand, type);
    constexpr size_t kRead = offsetof(RenderCommand, args) + 4 * sizeof(int32_t) - kFrom;
    RenderCommand command{};
    memcpy(reinterpret_cast<char*>(&command) + kFrom, readPointer, kRead);
    // The whole packet is consumed before the command runs.
    readPointer += sizeof(RenderCommand) - kFrom;
    RunAction(command.type, command.args);
}
