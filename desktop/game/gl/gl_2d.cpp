/*
 * Draws batches of triangles in pixel coordinates over the framebuffer that is bound, in one flat
 * colour that may be masked by a font atlas. Gl2dCreate has to run first with the context current,
 * since it fills the file's shared GL names and uniform locations. Each Gl2dDraw then takes a
 * snapshot of the caller's GL state, sets its own, uploads the vertices, draws and restores the
 * snapshot. The file keeps no vertices between draws.
 */
#include "gl/gl_2d.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdio>

#include "gl/gl_shaders.h"

namespace {

// Maps pixels to clip space and turns y over. On an 800 × 600 screen, pixel (0, 0) becomes (-1,
// 1), (400, 150) becomes (0, 0.5) and (800, 600) becomes (1, -1).
constexpr const char kVertexShader[] = R"(#version 300 es
uniform vec2 u_Screen;
in vec2 a_Position;
in vec2 a_TexCoord;
out vec2 uv;
void main()
{
    uv = a_TexCoord;
    gl_Position = vec4(a_Position.x / u_Screen.x * 2.0 - 1.0, 1.0 - a_Position.y / u_Screen.y * 2.0, 0.0, 1.0);
}
)";

// One program serves both kinds of draw: with u_Textured at 0 the mix yields a coverage of 1
// whatever the atlas holds, with 1 it yields the atlas's red channel. Coverage scales alpha only,
// so glyph edges fade without darkening.
constexpr const char kFragmentShader[] = R"(#version 300 es
precision mediump float;
uniform sampler2D Atlas;
uniform vec4 u_Colour;
uniform float u_Textured;
in vec2 uv;
out vec4 colour;
void main()
{
    float coverage = mix(1.0, texture(Atlas, uv).r, u_Textured);
    colour = vec4(u_Colour.rgb, u_Colour.a * coverage);
}
)";

GLuint program = 0, vertexArray = 0, vertexBuffer = 0, atlasTexture = 0;
GLint screenLocation = -1, colourLocation = -1, texturedLocation = -1;

void ReportFailure(const char* infoLog)
{
    fprintf(stderr, "libGTASA.so: the 2-D overlay's program failed: %s\n", infoLog);
}

// The GL state the overlay changes, put back after each draw.
struct SavedState {
    GLint program, vertexArray, arrayBuffer, activeTexture, texture, viewport[4];
    GLint blendSourceRgb, blendDestRgb, blendSourceAlpha, blendDestAlpha, blendRgb, blendAlpha;
    GLboolean blend, depthTest, scissorTest, cullFace, stencilTest;
};

// Leaves texture unit 0 active, which Gl2dDraw and Restore both rely on when they bind a texture.
SavedState Save()
{
    SavedState s{};
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    // Read before the switch to unit 0, or the caller's own unit would be lost.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSourceRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDestRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSourceAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDestAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendAlpha);
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
    return s;
}

void Enable(GLenum capability, GLboolean on)
{
    if (on == GL_TRUE) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void Restore(const SavedState& s)
{
    glUseProgram(static_cast<GLuint>(s.program));
    glBindVertexArray(static_cast<GLuint>(s.vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.arrayBuffer));
    // Unit 0 is still active here, so its texture is put back first; the next line may then return
    // to the caller's unit.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));
    glActiveTexture(static_cast<GLenum>(s.activeTexture));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glBlendFuncSeparate(static_cast<GLenum>(s.blendSourceRgb), static_cast<GLenum>(s.blendDestRgb),
        static_cast<GLenum>(s.blendSourceAlpha), static_cast<GLenum>(s.blendDestAlpha));
    glBlendEquationSeparate(static_cast<GLenum>(s.blendRgb), static_cast<GLenum>(s.blendAlpha));
    Enable(GL_BLEND, s.blend);
    Enable(GL_DEPTH_TEST, s.depthTest);
    Enable(GL_SCISSOR_TEST, s.scissorTest);
    Enable(GL_CULL_FACE, s.cullFace);
    Enable(GL_STENCIL_TEST, s.stencilTest);
}

// Ends with texture 0 bound on the active unit, not with the texture that was bound before.
void CreateAtlasTexture(const FontAtlas& atlas)
{
    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // Coverage rows are one byte per pixel and tightly packed. With the default alignment of 4, a
    // row of 510 bytes would be read as 512 and the glyphs would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
        atlas.coverage.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The value is the index of the last level, so 3 allows levels 0 to 3. It is set before
    // glGenerateMipmap, which stops at this level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, atlas.mipLevels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace

// Leaves the program, vertex array and array buffer bindings at 0 instead of restoring what the
// caller had.
void Gl2dCreate(const FontAtlas& atlas)
{
    program = GlBuildProgram(kVertexShader, kFragmentShader, &ReportFailure);
    screenLocation = glGetUniformLocation(program, "u_Screen");
    colourLocation = glGetUniformLocation(program, "u_Colour");
    texturedLocation = glGetUniformLocation(program, "u_Textured");
    glUseProgram(program);
    // glUniform1i writes to the program in use, hence the glUseProgram around it. The sampler
    // stays on unit 0 from then on, so draws need not set it again.
    glUniform1i(glGetUniformLocation(program, "Atlas"), 0);
    glUseProgram(0);

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment along with the layout; vertexBuffer
    // must therefore be bound before the attribute pointers are set.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2d), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(
        1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2d), reinterpret_cast<const void*>(offsetof(Vertex2d, u)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    CreateAtlasTexture(atlas);
}

void Gl2dDraw(
    int width, int height, const uint8_t colour[4], bool textured, const Vertex2d* vertices, int count)
{
    // An empty batch or a screen without area returns before any GL call; it also keeps the shader
    // from dividing by a zero size.
    if (count <= 0 || width <= 0 || height <= 0) return;
    const SavedState saved = Save();

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The screen keeps an alpha of 1 under the overlay.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glUseProgram(program);
    glUniform2f(screenLocation, static_cast<float>(width), static_cast<float>(height));
    glUniform4f(
        colourLocation, colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f);
    glUniform1f(texturedLocation, textured ? 1.0f : 0.0f);
    // Bound for plain draws too, since the shader samples the atlas in either case.
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The count is widened before the multiplication, so the byte size is not computed in int.
    // Passing the data to glBufferData replaces the whole store, so draws still pending keep their
    // old vertices.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * static_cast<GLsizeiptr>(sizeof(Vertex2d)),
        vertices, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, count);

    Restore(saved);
}
