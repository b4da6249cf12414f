/*
 * Makes and attaches a depth texture that follows the viewport, and three colour textures made
 * once at the screen size. CreateFrameTargets rebuilds the depth texture on each call, while
 * KeepFrameTargets falls back on it only when something is missing or the size has changed. Both
 * compare or record through FrameTargets.
 */
#include "renderer/render_thread/frame_targets.h"

#include "modframe/gles.h"
#include "renderer/render_thread/renderer_host.h"

#include <initializer_list>
#include <utility>

namespace {

// Render thread only.
struct FrameTargetState {
    GLuint sceneCopy = 0;
    GLuint blur = 0;
    GLuint prevFrame = 0;
    GLuint depth = 0;
    uint32_t colourTargetsMade = 0;
    GLint lastViewport[4] = {};
} FrameTargets;

// The flag changes only the order of the two calls; both filters end up nearest.
void SetSampling(bool minFirst)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLenum first = minFirst ? GL_TEXTURE_MIN_FILTER : GL_TEXTURE_MAG_FILTER;
    const GLenum second = minFirst ? GL_TEXTURE_MAG_FILTER : GL_TEXTURE_MIN_FILTER;
    glTexParameteri(GL_TEXTURE_2D, first, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, second, GL_NEAREST);
}

// The name is chosen by the caller, and binding it after the delete creates a fresh texture. It
// stays bound, which the sampling and storage calls after it depend on.
void Remake(GLuint& record, GLuint name)
{
    if (record != 0) {
        glDeleteTextures(1, &record);
        record = 0;
    }
    record = name;
    glBindTexture(GL_TEXTURE_2D, name);
}

} // namespace

void CreateFrameTargets()
{
    FrameTargetState& targets = FrameTargets;
    glGetIntegerv(GL_VIEWPORT, targets.lastViewport);

    // The depth texture follows the host's render target: remade at the viewport size each time.
    Remake(targets.depth, kDepthTexture);
    // OpenGL ES 3 treats a depth texture read without comparison as incomplete under linear
    // filtering.
    SetSampling(true);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, targets.lastViewport[2], targets.lastViewport[3], 0,
        GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Deleting the old texture also detached it from the bound framebuffer, so it is attached
    // anew.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, kDepthTexture, 0);

    // The colour textures are made once, at the screen size.
    if (targets.colourTargetsMade == 1) return;
    targets.colourTargetsMade = 1;
    const GLsizei width = ScreenWidth();
    const GLsizei height = ScreenHeight();
    for (auto [record, name] : {std::pair<GLuint*, GLuint>{&targets.sceneCopy, kSceneCopyTexture},
             {&targets.blur, kBlurTexture}, {&targets.prevFrame, kPrevFrameTexture}}) {
        Remake(*record, name);
        SetSampling(false);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    }
}

void KeepFrameTargets()
{
    FrameTargetState& targets = FrameTargets;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Only width and height count: going from 1920 by 1080 to 960 by 540 remakes the texture, a
    // moved origin does not.
    if (targets.colourTargetsMade == 0 || targets.depth == 0 || viewport[2] != targets.lastViewport[2] ||
        viewport[3] != targets.lastViewport[3]) {
        CreateFrameTargets();
        return;
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, targets.depth, 0);
}

void CopyFramebufferToTexture()
{
    // Fills the texture bound on the active unit from the read framebuffer. It allocates nothing,
    // so that texture must already have storage of the screen size.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, ScreenWidth(), ScreenHeight());
}

void AttachDepthTexture()
{
    // Before the first CreateTargets the name is 0, which detaches the depth attachment.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, FrameTargets.depth, 0);
}
