// The render-thread side of the channel: every packet numbered 29 is the mod's, and its type picks
// one action from the table below.
#include "wiring/dispatch.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "host/render_channel.h"
#include "host/thread_check.h"
#include "modframe/gles.h"
#include "modframe/log_texts.h"
#include "renderer/frame_targets.h"

namespace {

using RenderAction = void (*)(const int32_t* args);

void ViewportAction(const int32_t* args) { glViewport(args[0], args[1], args[2], args[3]); }
void ActiveTextureAction(const int32_t* args) { glActiveTexture(static_cast<GLenum>(args[0])); }
void BindTextureAction(const int32_t* args) { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(args[0])); }
void CreateTargetsAction(const int32_t*) { CreateFrameTargets(); }
void CopyScreenAction(const int32_t*) { CopyFramebufferToTexture(); }
void LogProgramAction(const int32_t*)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    logline::CurrentProgram(program);
}
void AttachDepthAction(const int32_t*) { AttachDepthTexture(); }

// Indexed by RenderCommandType; a type without an action is consumed and ignored.
constexpr std::array<RenderAction, kRenderCommandTypeCount> kRenderActions = [] {
    std::array<RenderAction, kRenderCommandTypeCount> actions{};
    actions[Viewport] = ViewportAction;
    actions[ActiveTexture] = ActiveTextureAction;
    actions[BindTexture] = BindTextureAction;
    actions[CreateTargets] = CreateTargetsAction;
    actions[CopyScreen] = CopyScreenAction;
    actions[LogProgram] = LogProgramAction;
    actions[AttachDepth] = AttachDepthAction;
    return actions;
}();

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
    if (command.type >= kRenderActions.size()) return;
    if (const RenderAction action = kRenderActions[command.type]) action(command.args);
}
