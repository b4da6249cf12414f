/*
 * Draws 2-D primitives textured with a copy of the current frame, so that an effect can read the
 * picture it is painting over. After GlCreatePostEffectObjects, an effect runs in a fixed order:
 * store the states, set the effect's states, which also takes the copy, draw any number of
 * primitives, then restore. The states travel through one shared record, while program, vertex
 * array and buffer bindings are saved and put back around each draw. The copy's texture is kept
 * between effects and reallocated only when the frame size changes.
 */
#include "gl/gl_post_effects.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdio>

#include "gl/gl_shaders.h"

namespace {

// Positions in pixels with y down, as the game's 2-D vertices hold them; the colour bytes are
// normalised. a_Position and a_TexCoord get their locations from GlBuildProgram.
constexpr const char kVertexShader[] = R"(#version 300 es
in vec2 a_Position;
in vec2 a_TexCoord;
layout(location = 2) in vec4 a_Colour;
uniform vec2 ScreenSize;
out vec2 uv;
out vec4 tint;
void main()
{
    uv = a_TexCoord;
    tint = a_Colour;
    vec2 clip = a_Position / ScreenSize * 2.0 - 1.0;
    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
}
)";

// The vertex colour multiplies all four channels, so white at full alpha shows the copy unchanged
// and the vertex alpha sets how strongly it covers the frame.
constexpr const char kFragmentShader[] = R"(#version 300 es
precision mediump float;
uniform sampler2D Diffuse;
in vec2 uv;
in vec4 tint;
out vec4 colour;
void main()
{
    colour = texture(Diffuse, uv) * tint;
}
)";

// Must match the layout location of a_Colour in the vertex shader.
constexpr GLuint kColourLocation = 2;

GLuint program = 0, vertexArray = 0, vertexBuffer = 0;
GLint screenSizeLocation = -1;
GLuint frameCopy = 0;
// Size of the storage behind frameCopy; 0 × 0 until the first copy.
int frameCopyWidth = 0, frameCopyHeight = 0;

// What GlStorePostEffectStates keeps.
struct RenderStates {
    GLboolean blend = GL_FALSE;
    GLint blendSourceRgb = GL_ONE, blendDestinationRgb = GL_ZERO;
    GLint blendSourceAlpha = GL_ONE, blendDestinationAlpha = GL_ZERO;
    GLboolean depthTest = GL_FALSE;
    GLint activeTexture = GL_TEXTURE0;
    GLint texture = 0; // unit 0
};
// There is a single record, so store and restore pairs cannot nest: a second store overwrites the
// first.
RenderStates stored;

void ReportFailure(const char* infoLog)
{
    fprintf(stderr, "libGTASA.so: the post effects' program failed: %s\n", infoLog);
}

// False for a type without a GL primitive.
bool PrimitiveMode(RwPrimitiveType type, GLenum& mode)
{
    switch (type) {
    case rwPRIMTYPELINELIST:
        mode = GL_LINES;
        return true;
    case rwPRIMTYPEPOLYLINE:
        mode = GL_LINE_STRIP;
        return true;
    case rwPRIMTYPETRILIST:
        mode = GL_TRIANGLES;
        return true;
    case rwPRIMTYPETRISTRIP:
        mode = GL_TRIANGLE_STRIP;
        return true;
    case rwPRIMTYPETRIFAN:
        mode = GL_TRIANGLE_FAN;
        return true;
    case rwPRIMTYPEPOINTLIST:
        mode = GL_POINTS;
        return true;
    // Leaves `mode` untouched; GlDrawIm2DPrimitive then returns without drawing.
    default:
        return false;
    }
}

} // namespace

void GlCreatePostEffectObjects()
{
    program = GlBuildProgram(kVertexShader, kFragmentShader, &ReportFailure);
    screenSizeLocation = glGetUniformLocation(program, "ScreenSize");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "Diffuse"), 0);
    glUseProgram(0);

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(RwOpenGLVertex),
        reinterpret_cast<const void*>(offsetof(RwOpenGLVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RwOpenGLVertex),
        reinterpret_cast<const void*>(offsetof(RwOpenGLVertex, u)));
    glEnableVertexAttribArray(kColourLocation);
    // GL_TRUE turns each byte into a fraction of 255, so 255 reaches the shader as 1.0 and 128 as
    // about 0.5.
    glVertexAttribPointer(kColourLocation, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RwOpenGLVertex),
        reinterpret_cast<const void*>(offsetof(RwOpenGLVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    GLint oldTexture = 0;
    // Creation may happen while the caller has a texture bound on the active unit; it is put back
    // once the copy is set up.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    glGenTextures(1, &frameCopy);
    glBindTexture(GL_TEXTURE_2D, frameCopy);
    // The game's bounds reach half a texel past the copy's edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The copy has level 0 only. GL's default minification filter expects mipmaps and would leave
    // the texture incomplete, so it would sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    // A new texture has no storage yet. Zeroing the size forces GlSetPostEffectStates to allocate
    // it, even if the frame is as large as before.
    frameCopyWidth = frameCopyHeight = 0;
}

void GlStorePostEffectStates()
{
    stored.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &stored.blendSourceRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &stored.blendDestinationRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &stored.blendSourceAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &stored.blendDestinationAlpha);
    stored.depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &stored.activeTexture);
    // The binding query answers for the active unit, and the effects use unit 0. The caller's unit
    // is made active again at the end, so storing changes no state.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &stored.texture);
    glActiveTexture(static_cast<GLenum>(stored.activeTexture));
}

// Call GlStorePostEffectStates first: this overwrites the state which that function records.
void GlSetPostEffectStates(int width, int height)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frameCopy);
    // glCopyTexSubImage2D can only write into existing storage, so the texture is sized before the
    // copy.
    if (width != frameCopyWidth || height != frameCopyHeight) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        frameCopyWidth = width;
        frameCopyHeight = height;
    }
    // Reads from the lower left corner of the framebuffer bound for reading. Drawing from this
    // copy avoids sampling the image being drawn to, which GL leaves undefined. Primitives drawn
    // later do not appear in it until the next call.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    glEnable(GL_BLEND);
    // The frame stays opaque: only its colour takes the blend.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDisable(GL_DEPTH_TEST);
}

void GlRestorePostEffectStates()
{
    if (stored.blend == GL_TRUE) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    glBlendFuncSeparate(static_cast<GLenum>(stored.blendSourceRgb),
        static_cast<GLenum>(stored.blendDestinationRgb), static_cast<GLenum>(stored.blendSourceAlpha),
        static_cast<GLenum>(stored.blendDestinationAlpha));
    if (stored.depthTest == GL_TRUE) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glActiveTexture(GL_TEXTURE0);
    // The texture goes back on unit 0 while that unit is active; only then is the caller's unit
    // selected.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(stored.texture));
    glActiveTexture(static_cast<GLenum>(stored.activeTexture));
}

// Neither binds a texture nor sets blending, so what it draws depends on GlSetPostEffectStates
// having run. On a 640 × 480 screen, a vertex at (160, 120) divides to (-0.5, -0.5) and ends at
// (-0.5, 0.5) after the flip, in the upper left quarter.
void GlDrawIm2DPrimitive(
    RwPrimitiveType type, const RwOpenGLVertex* vertices, int count, int width, int height)
{
    GLenum mode = GL_POINTS;
    // Checked before any GL call, so a rejected draw leaves all state alone. It also keeps a
    // negative count from becoming a huge unsigned byte size below.
    if (!PrimitiveMode(type, mode) || count <= 0 || width <= 0 || height <= 0) return;
    GLint oldProgram = 0, oldVertexArray = 0, oldBuffer = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldBuffer);

    glUseProgram(program);
    glUniform2f(screenSizeLocation, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(
        GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(RwOpenGLVertex)), vertices, GL_STREAM_DRAW);
    glDrawArrays(mode, 0, count);

    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldBuffer));
    glBindVertexArray(static_cast<GLuint>(oldVertexArray));
    glUseProgram(static_cast<GLuint>(oldProgram));
}
