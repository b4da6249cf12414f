// An OpenGL ES 3 context on Mesa's surfaceless EGL platform, with no window and no surface:
// tests draw into framebuffer objects of their own.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

namespace test {

// Opens the display, binds the API and makes a context current in the constructor; the first step
// that fails leaves its message in the error text and ends the setup. No exception is thrown, so a
// caller has to read the error before using GL. The destructor undoes whatever was reached, on
// every path.
class EglContext {
public:
    EglContext()
    {
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            error_ = "eglGetPlatformDisplayEXT is missing";
            return;
        }
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            error_ = "no surfaceless EGL display";
            return;
        }
        // The context is created without a config, which suits a context that is never given a
        // window or pbuffer surface.
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        if (!eglBindAPI(EGL_OPENGL_ES_API) ||
            (context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes)) ==
                EGL_NO_CONTEXT) {
            error_ = "cannot create an OpenGL ES 3 context";
            return;
        }
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
            error_ = "cannot make it current";
    }
    ~EglContext()
    {
        if (display_ == EGL_NO_DISPLAY) return;
        // The context is released first, because EGL only marks a context that is still current
        // for deletion and frees it later.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        eglTerminate(display_);
    }
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Empty when the context is current.
    const std::string& error() const { return error_; }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    std::string error_;
};

} // namespace test
