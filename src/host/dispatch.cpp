// The render-thread side of the channel: every packet numbered 29 is the mod's.
#include "host/render_channel.h"
#include "modframe/gles.h"
#include "modframe/log.h"
#include "renderer/fast_targets.h"
#include "renderer/frame_targets.h"

void DispatchRenderCommand(char*& readPointer)
{
    // Unaligned-safe reads: the host's buffer gives no alignment promise beyond its own.
    int32_t words[5];
    __builtin_memcpy(words, readPointer, sizeof words);
    const uint32_t type = static_cast<uint32_t>(words[0]);
    const int32_t* a = words + 1;
    // The type and all five argument words, before the command runs.
    readPointer += sizeof(RenderCommand) - sizeof(uint32_t);

    switch (type) {
    case Viewport:
        glViewport(a[0], a[1], a[2], a[3]);
        break;
    case ActiveTexture:
        glActiveTexture(static_cast<GLenum>(a[0]));
        break;
    case BindTexture:
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(a[0]));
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
        LogInfoOnce("CurrentProg: %d", program);
        break;
    }
    case AttachDepth:
        AttachDepthTexture();
        break;
    case StartFastFrame:
        BeginFastFrame();
        break;
    case DrawInto:
        DrawIntoFastTarget(a[0], a[1]);
        break;
    case BindTarget:
        BindFastTexture(a[0]);
        break;
    case Downsample:
        DownsampleFastTarget(a[0], a[1]);
        break;
    case KeepTargets:
        KeepFrameTargets();
        break;
    default:
        break; // consumed and ignored
    }
}
