// The OpenGL ES 3 calls and enums the mod makes, declared from the GLES C interface. The mod calls
// GL only on the render thread. LV_GLES_FUNCTIONS is the one list of them.
#pragma once

#include <cstdint>

using GLenum = uint32_t;
using GLint = int32_t;
using GLuint = uint32_t;
using GLsizei = int32_t;
using GLfloat = float;
using GLubyte = uint8_t;
using GLchar = char;
using GLuint64 = uint64_t;

// X(result, name, parameters)
#define LV_GLES_FUNCTIONS(X)                                                                                 \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))                                   \
    X(void, glActiveTexture, (GLenum unit))                                                                  \
    X(void, glBindTexture, (GLenum target, GLuint texture))                                                  \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                           \
    X(void, glTexParameteri, (GLenum target, GLenum name, GLint value))                                      \
    X(void, glTexImage2D,                                                                                    \
        (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,      \
            GLenum format, GLenum type, const void* pixels))                                                 \
    X(void, glCopyTexSubImage2D,                                                                             \
        (GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y, GLsizei width,          \
            GLsizei height))                                                                                 \
    X(void, glFramebufferTexture2D,                                                                          \
        (GLenum target, GLenum attachment, GLenum texTarget, GLuint texture, GLint level))                   \
    X(void, glGetIntegerv, (GLenum name, GLint * values))                                                    \
    X(void, glGetFloatv, (GLenum name, GLfloat * values))                                                    \
    X(const GLubyte*, glGetString, (GLenum name))                                                            \
    X(void, glGetProgramiv, (GLuint program, GLenum name, GLint * value))                                    \
    X(void, glGetAttachedShaders, (GLuint program, GLsizei capacity, GLsizei * count, GLuint * shaders))     \
    X(void, glGetShaderiv, (GLuint shader, GLenum name, GLint * value))                                      \
    X(GLint, glGetUniformLocation, (GLuint program, const GLchar* name))                                     \
    X(void, glUniform1i, (GLint location, GLint value))                                                      \
    X(void, glGenTextures, (GLsizei n, GLuint * textures))                                                   \
    X(void, glGenFramebuffers, (GLsizei n, GLuint * framebuffers))                                           \
    X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))                                   \
    X(void, glBindFramebuffer, (GLenum target, GLuint framebuffer))                                          \
    X(GLenum, glCheckFramebufferStatus, (GLenum target))                                                     \
    X(void, glBlitFramebuffer,                                                                               \
        (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,          \
            GLint dstY1, GLuint mask, GLenum filter))

// Each row of the list becomes one prototype: X(void, glActiveTexture, (GLenum unit)) expands to
// void glActiveTexture (GLenum unit); because the parameter list keeps its own parentheses, which
// also stop its commas from splitting the macro's arguments. The semicolon belongs here, as the
// rows have no separator.
#define LV_GLES_DECLARE(result, name, params) result name params;
extern "C" {
// C linkage keeps the names unmangled, so they match the GLES library's symbols. Such a symbol
// carries no types: a wrong parameter in the list still links and goes wrong only when called.
LV_GLES_FUNCTIONS(LV_GLES_DECLARE)
}
#undef LV_GLES_DECLARE

// EGL's lookup of extension functions, which the mod never links: a device may lack them.
using GlExtensionFunction = void (*)();
// The result must be cast to the function's real signature before the call. A non-null result
// alone does not prove support, so the extension's name has to be found in GL_EXTENSIONS as well.
extern "C" GlExtensionFunction eglGetProcAddress(const char* name);

// These are typed constants, not macros: a source that includes the platform's GL header before
// this one does not compile, since its macros would replace the names declared here.
inline constexpr GLenum GL_TEXTURE_2D = 3553;
// Unit n is GL_TEXTURE0 + n, so unit 3 is 33987. A sampler uniform takes the bare index 3 instead.
inline constexpr GLenum GL_TEXTURE0 = 33984;
// glGetIntegerv writes four values for this name: x, y, width and height.
inline constexpr GLenum GL_VIEWPORT = 2978;
inline constexpr GLenum GL_CURRENT_PROGRAM = 35725;
inline constexpr GLenum GL_VERSION = 7938;
// One string with names parted by spaces. Compare whole names, since one can be the beginning of
// another.
inline constexpr GLenum GL_EXTENSIONS = 7939;
inline constexpr GLenum GL_TEXTURE_WRAP_S = 10242;
inline constexpr GLenum GL_TEXTURE_WRAP_T = 10243;
// A new texture's default minifying filter reads mipmaps, so one with only level 0 samples as
// incomplete until this is set to GL_NEAREST or GL_LINEAR.
inline constexpr GLenum GL_TEXTURE_MIN_FILTER = 10241;
inline constexpr GLenum GL_TEXTURE_MAG_FILTER = 10240;
// GLint rather than GLenum, to match the value parameter of glTexParameteri.
inline constexpr GLint GL_CLAMP_TO_EDGE = 33071;
inline constexpr GLint GL_NEAREST = 9728;
inline constexpr GLenum GL_RGB = 6407;
inline constexpr GLenum GL_UNSIGNED_BYTE = 5121;
inline constexpr GLenum GL_DEPTH_COMPONENT = 6402;
inline constexpr GLenum GL_UNSIGNED_INT = 5125;
// Binding to this target replaces both the read and the draw framebuffer.
inline constexpr GLenum GL_FRAMEBUFFER = 36160;
inline constexpr GLenum GL_DEPTH_ATTACHMENT = 36096;
inline constexpr GLenum GL_COLOR_ATTACHMENT0 = 36064;
// The source of glCopyTexSubImage2D and glBlitFramebuffer.
inline constexpr GLenum GL_READ_FRAMEBUFFER = 36008;
inline constexpr GLenum GL_DRAW_FRAMEBUFFER = 36009;
// This and the next are names to query, not targets to bind. The two bindings can differ, so
// restoring the state takes both values.
inline constexpr GLenum GL_READ_FRAMEBUFFER_BINDING = 36010;
inline constexpr GLenum GL_DRAW_FRAMEBUFFER_BINDING = 36006;
inline constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 36053;
inline constexpr GLuint GL_COLOR_BUFFER_BIT = 16384;
inline constexpr GLint GL_LINEAR = 9729;
inline constexpr GLenum GL_MAX_TEXTURE_SIZE = 3379;
// For glGetShaderiv only, as GL_LINK_STATUS is for glGetProgramiv. A failed query leaves the
// output variable unchanged, so give it a value first.
inline constexpr GLenum GL_COMPILE_STATUS = 35713;
inline constexpr GLenum GL_LINK_STATUS = 35714;
// The anisotropic-filtering extension's two enums.
inline constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY_EXT = 34046;
// Without the extension this query raises an error and writes nothing.
inline constexpr GLenum GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT = 34047;
// GL_EXT_disjoint_timer_query's enums; its functions come through eglGetProcAddress.
inline constexpr GLenum GL_TIME_ELAPSED_EXT = 35007;
inline constexpr GLenum GL_QUERY_RESULT_EXT = 34918;
// Ask for this first: reading GL_QUERY_RESULT_EXT before the result is ready makes the caller wait
// for the GPU.
inline constexpr GLenum GL_QUERY_RESULT_AVAILABLE_EXT = 34919;
// Nonzero means that timings taken since the last read are unreliable. Reading it also resets it,
// so one read has to serve all results of that span.
inline constexpr GLenum GL_GPU_DISJOINT_EXT = 36795;
