/*
 * Owns the EGL context and two offscreen targets that stand in for a window: the alternative one,
 * into which the frame is drawn, and the screen, which receives its colour. The context is created
 * first, then made current on the thread that will render, and GlCreateTargets makes the
 * framebuffer names there. GlBindAltTarget gives both targets their storage and starts drawing;
 * GlFlushAltTarget copies the result to the screen, where GlReadScreen can fetch it. The remaining
 * functions act on whatever viewport or texture is current.
 */
#include "gl/gl_backend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
// After gl3.h, which gives it its types.
#include <GLES2/gl2ext.h>

#include <cstdio>

namespace {

EGLDisplay display = EGL_NO_DISPLAY;
EGLContext context = EGL_NO_CONTEXT;

// The width and height are those of the storage last allocated; 0 × 0 means that there is none
// yet.
struct Target {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
};
Target screen, altTarget;

// The error code is read before the clean-up, because eglGetError reports only the latest EGL call
// on the thread.
bool Fail(const char* what)
{
    fprintf(stderr, "libGTASA.so: %s (EGL error 0x%x)\n", what, static_cast<unsigned>(eglGetError()));
    DestroyGlContext();
    return false;
}

void CreateTarget(Target& target)
{
    // Resetting the size to 0 × 0 makes the next SizeTarget allocate, even when the size asked for
    // equals the one from an earlier renderer start.
    target = Target{};
    glGenFramebuffers(1, &target.framebuffer);
    glGenRenderbuffers(1, &target.colour);
    glGenRenderbuffers(1, &target.depth);
}

// Binds the target's framebuffer only when the size changes, so callers must bind the one they
// want afterwards.
void SizeTarget(Target& target, int width, int height)
{
    if (target.width == width && target.height == height) return;
    glBindRenderbuffer(GL_RENDERBUFFER, target.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    target.width = width;
    target.height = height;
}

} // namespace

bool CreateGlContext()
{
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return Fail("eglGetPlatformDisplayEXT is missing");
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        return Fail("no surfaceless EGL display");
    }
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) return Fail("no OpenGL ES API");
    // Surfaceless configs are pbuffer-capable only; no surface is made from it.
    const EGLint configAttributes[] = {
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &configCount) != EGL_TRUE || configCount < 1) {
        return Fail("no GLES 3 config");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return Fail("no GLES 3 context");
    return true;
}

// The bound API is per-thread state in EGL, so it is bound again here: the rendering thread need
// not be the one that ran CreateGlContext.
bool MakeGlContextCurrent()
{
    if (eglBindAPI(EGL_OPENGL_ES_API) == EGL_TRUE &&
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE) {
        return true;
    }
    fprintf(stderr, "libGTASA.so: cannot make the GL context current (EGL error 0x%x)\n",
        static_cast<unsigned>(eglGetError()));
    return false;
}

// The context has to be let go here before another thread can make it current.
void ReleaseGlContext()
{
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglReleaseThread();
}

// The display stays initialised for the next start: terminating it unloads the driver.
void DestroyGlContext()
{
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    // Clearing the handle makes a second call harmless, including one from Fail before a context
    // exists.
    context = EGL_NO_CONTEXT;
}

void GlCreateTargets()
{
    CreateTarget(screen);
    CreateTarget(altTarget);
}

// Sizing both targets alike keeps the later blit one to one.
void GlBindAltTarget(int width, int height)
{
    SizeTarget(screen, width, height);
    SizeTarget(altTarget, width, height);
    GlRestoreAltDepth();
    glViewport(0, 0, width, height);
}

void GlRestoreAltDepth()
{
    glBindFramebuffer(GL_FRAMEBUFFER, altTarget.framebuffer);
    // Attached again on each call because SizeTarget attaches it only on a resize, and a different
    // depth buffer may have been attached since.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, altTarget.depth);
}

void GlFlushAltTarget()
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, altTarget.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen.framebuffer);
    // Only colour is copied; the screen's depth buffer keeps its contents. With equal sizes
    // GL_NEAREST copies pixel for pixel.
    glBlitFramebuffer(0, 0, altTarget.width, altTarget.height, 0, 0, screen.width, screen.height,
        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    glViewport(0, 0, screen.width, screen.height);
}

void GlSetViewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

void GlGetViewport(int32_t viewport[4]) { glGetIntegerv(GL_VIEWPORT, viewport); }

void GlSetTextureFilter(uint32_t target, int32_t filter)
{
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    // Magnification has no mipmaps: a mipmapped filter magnifies as its level filter does.
    const bool linear =
        filter == GL_LINEAR || filter == GL_LINEAR_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_LINEAR;
    // For example, GL_LINEAR_MIPMAP_NEAREST magnifies with GL_LINEAR, while
    // GL_NEAREST_MIPMAP_LINEAR magnifies with GL_NEAREST.
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
}

void GlReadBoundTexture(uint32_t target, uint32_t& name, float& maxAnisotropy)
{
    GLint bound = 0;
    glGetIntegerv(
        target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &bound);
    name = static_cast<uint32_t>(bound);
    // Set beforehand because a query that GL rejects writes nothing; without anisotropy support
    // the result is 0.
    maxAnisotropy = 0.0f;
    glGetTexParameterfv(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
}

// Leaves the screen's framebuffer bound. A 640 × 480 screen gives 1,228,800 bytes; before the
// first GlBindAltTarget the size is 0 × 0 and the vector comes back empty.
void GlReadScreen(std::vector<uint8_t>& pixels, int& width, int& height)
{
    width = screen.width;
    height = screen.height;
    pixels.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}
