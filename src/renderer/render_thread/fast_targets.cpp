/*
 * Keeps a set of off-screen RGB textures with framebuffers and switches drawing between them and
 * the host's framebuffer. BeginFastFrame notes the host's bindings and viewport and has
 * MakeTargets rebuild the set when the screen size has changed, so it must run before the other
 * calls, which rely on both. DrawIntoFastTarget, BindFastTexture and ScaleFastTarget then work by
 * target number and pass over a target that does not exist.
 */
#include "renderer/render_thread/fast_targets.h"

#include "modframe/gles.h"
#include "modframe/log_texts.h"
#include "renderer/render_thread/renderer_host.h"
#include "renderer/render_thread/texture_filtering.h"

std::atomic<uint32_t> FastTargetsSize{0};
std::atomic<bool> FastPathFailed{false};
std::atomic<bool> FramebufferFetch{false};

namespace {

// Render thread only.
struct FastTargetState {
    GLuint textures[kFastTargetCount] = {};
    GLuint framebuffers[kFastTargetCount] = {};
    GLsizei widths[kFastTargetCount] = {};
    GLsizei heights[kFastTargetCount] = {};
    GLint hostDraw = 0;
    GLint hostRead = 0;
    GLint hostViewport[4] = {};
} FastTargets;

// A frame the size of no texture (none at all, or wider than the context allows) is drawn as
// designed and leaves the targets as they are: only a size that could be drawn and was not made
// leaves the fast path out.
bool Drawable(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return false;
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    // The targets' size is packed into 16 bits a side.
    const int32_t largest = side > 0 && side < 0xFFFF ? side : 0xFFFF;
    return width <= largest && height <= largest;
}

bool Exists(int32_t target)
{
    // The framebuffer name stands for the whole target, since DeleteTargets clears it together
    // with the texture. The range check also turns HostTarget, -1, away before it can index the
    // array.
    return target >= 0 && target < kFastTargetCount && FastTargets.framebuffers[target] != 0;
}

void DeleteTargets()
{
    FastTargetState& t = FastTargets;
    for (int i = 0; i < kFastTargetCount; ++i) {
        if (t.framebuffers[i] != 0) glDeleteFramebuffers(1, &t.framebuffers[i]);
        if (t.textures[i] != 0) glDeleteTextures(1, &t.textures[i]);
        // Zeroed names make Exists answer false and a second call harmless.
        t.framebuffers[i] = t.textures[i] = 0;
    }
}

// The full-size targets are read texel for texel, as the frame textures are; the halvings are
// read between texels, where linear filtering makes the upsampling smooth.
bool MakeTarget(int i, GLsizei width, GLsizei height)
{
    FastTargetState& t = FastTargets;
    t.widths[i] = width;
    t.heights[i] = height;
    glGenTextures(1, &t.textures[i]);
    glGenFramebuffers(1, &t.framebuffers[i]);
    // Names made so far stay recorded, so that DeleteTargets in MakeTargets can free them.
    if (t.textures[i] == 0 || t.framebuffers[i] == 0) return false;
    glBindTexture(GL_TEXTURE_2D, t.textures[i]);
    const GLint filter = i <= FullTargetB ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 is given storage; the default minifying filter expects mipmaps and would leave
    // the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffers[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.textures[i], 0);
    // A texture without storage (out of memory) leaves its framebuffer incomplete too.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void MakeTargets(int32_t width, int32_t height)
{
    DeleteTargets();
    // No size is published while the set is being rebuilt, so a failure below leaves 0 standing.
    FastTargetsSize.store(0, std::memory_order_release);
    FramebufferFetch.store(HasExtension(kFramebufferFetchExtension), std::memory_order_release);
    bool made = true;
    for (int i = 0; made && i < kFastTargetCount; ++i) {
        // Stops at the first failure. At 1081 by 2340, target 3 (two halvings) gets (1081 + 3) >>
        // 2 = 271 by 585.
        made = MakeTarget(i, FastTargetSide(i, width), FastTargetSide(i, height));
    }
    // MakeTarget leaves its own framebuffer bound for drawing and reading. The host's two may
    // differ, so each is put back separately.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(FastTargets.hostDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(FastTargets.hostRead));
    if (!made) {
        DeleteTargets();
        FastPathFailed.store(true, std::memory_order_release);
        logline::FastPathTargetsMissing(width, height);
        return;
    }
    // Stored last, so that a thread which acquires this size also sees the flag above. 1920 by
    // 1080 packs to 0x07800438.
    FastTargetsSize.store(PackedSize(width, height), std::memory_order_release);
}

} // namespace

void BeginFastFrame()
{
    FastTargetState& t = FastTargets;
    // Noted even after the fast path has failed, because DrawIntoFastTarget restores from these
    // values for HostTarget.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &t.hostDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &t.hostRead);
    glGetIntegerv(GL_VIEWPORT, t.hostViewport);
    if (FastPathFailed.load(std::memory_order_relaxed)) return;
    const int32_t width = ScreenWidth();
    const int32_t height = ScreenHeight();
    // The size test comes first, so the GL limit is queried only when the sizes differ.
    if (FastTargetsSize.load(std::memory_order_relaxed) != PackedSize(width, height) &&
        Drawable(width, height))
        MakeTargets(width, height);
}

void DrawIntoFastTarget(int32_t target, int32_t source)
{
    const FastTargetState& t = FastTargets;
    if (target == HostTarget) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(t.hostDraw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(t.hostRead));
        glViewport(t.hostViewport[0], t.hostViewport[1], t.hostViewport[2], t.hostViewport[3]);
    } else if (Exists(target)) {
        // GL_FRAMEBUFFER sets both the draw and the read binding, so a later copy from the
        // framebuffer reads this target too.
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffers[target]);
        glViewport(0, 0, t.widths[target], t.heights[target]);
    }
    if (source >= 0) BindFastTexture(source);
}

void BindFastTexture(int32_t target)
{
    if (Exists(target)) glBindTexture(GL_TEXTURE_2D, FastTargets.textures[target]);
}

void ScaleFastTarget(int32_t from, int32_t to)
{
    if (!Exists(from) || !Exists(to)) return;
    const FastTargetState& t = FastTargets;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffers[from]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffers[to]);
    // Both targets stay bound and the viewport is unchanged, so a pass that follows has to choose
    // its target with DrawIntoFastTarget.
    glBlitFramebuffer(0, 0, t.widths[from], t.heights[from], 0, 0, t.widths[to], t.heights[to],
        GL_COLOR_BUFFER_BIT, GL_LINEAR);
}
