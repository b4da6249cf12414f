/*
 * Wraps GL program handling for code that does not include the GL headers, and draws small vertex
 * batches from client memory. GlCreateShaderObjects must run first for the host program and the
 * vertex array behind GlDrawImmediate. That draw uses whichever program is current, so callers
 * select one beforehand with GlUseProgram or GlUseHostProgram. Two further functions match the
 * uniforms of two programs by name, to move values or locations from one to the other.
 */
#include "gl/gl_shaders.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "gl_program.h"

namespace {

// Positions pass through unchanged, so vertices for this program are given in clip space already.
constexpr const char kHostVertexShader[] = R"(#version 300 es
in vec4 a_Position;
in vec2 a_TexCoord;
out vec2 uv;
void main()
{
    uv = a_TexCoord;
    gl_Position = a_Position;
}
)";

constexpr const char kHostFragmentShader[] = R"(#version 300 es
precision mediump float;
uniform sampler2D Diffuse;
in vec2 uv;
out vec4 colour;
void main()
{
    colour = texture(Diffuse, uv);
}
)";

GLuint hostProgram = 0;
GLuint vertexArray = 0;
GLuint vertexBuffer = 0;

void ReportHostProgramFailure(const char* infoLog)
{
    fprintf(stderr, "libGTASA.so: the game's own program failed: %s\n", infoLog);
}

} // namespace

// Leaves vertex array 0 and array buffer 0 bound.
void GlCreateShaderObjects()
{
    hostProgram = GlBuildProgram(kHostVertexShader, kHostFragmentShader, &ReportHostProgramFailure);
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImmediateVertex),
        reinterpret_cast<const void*>(offsetof(ImmediateVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImmediateVertex),
        reinterpret_cast<const void*>(offsetof(ImmediateVertex, u)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

uint32_t GlBuildProgram(
    const char* vertexSource, const char* fragmentSource, void (*reportFailure)(const char* infoLog))
{
    // The lambda fits the two-argument callback of BuildGlProgram to the one-argument reporter,
    // dropping the first string and passing on the log.
    return BuildGlProgram(vertexSource, fragmentSource,
        [reportFailure](const char*, const char* infoLog) { reportFailure(infoLog); });
}

void GlUseProgram(uint32_t program) { glUseProgram(program); }

void GlDeleteProgram(uint32_t program) { glDeleteProgram(program); }

namespace {

// Each active uniform of `program`: its name, type and location.
template <class Visit> void ForEachUniform(uint32_t program, Visit visit)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        // The location is -1 for an active uniform that has none, such as a member of a uniform
        // block, so visitors have to allow for it.
        visit(std::string(name), type, glGetUniformLocation(program, name));
    }
}

} // namespace

void GlCarryUniforms(uint32_t from, uint32_t to)
{
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // The glUniform calls write to the program in use, so `to` is made current for the copying.
    // Reading needs no such step, because glGetUniform names its program.
    glUseProgram(to);
    ForEachUniform(from, [&](const std::string& name, GLenum type, GLint location) {
        const GLint target = glGetUniformLocation(to, name.c_str());
        // Skips uniforms that `to` does not have or does not use; those it has alone keep their
        // values.
        if (location == -1 || target == -1) return;
        GLfloat floats[4] = {};
        GLint whole = 0;
        switch (type) {
        case GL_FLOAT:
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4:
            glGetUniformfv(from, location, floats);
            // The three vector constants are consecutive, so GL_FLOAT_VEC3 gives 1 + 2 = 3
            // components. GL_FLOAT lies apart from them and needs its own case.
            GlSetUniform(
                target, type == GL_FLOAT ? 1 : static_cast<int32_t>(type - GL_FLOAT_VEC2 + 2), floats);
            break;
        case GL_INT:
        case GL_BOOL:
        case GL_SAMPLER_2D:
            // Booleans and samplers are set through the integer call as well; for a sampler the
            // value is its texture unit.
            glGetUniformiv(from, location, &whole);
            glUniform1i(target, whole);
            break;
        // Other types, matrices among them, are not carried over.
        default:
            break;
        }
    });
    glUseProgram(static_cast<GLuint>(current));
}

// GL has no lookup from location to name, so this walks the uniforms of `from` until one sits at
// the location, then asks `to` for that name. The result is -1 when either step finds nothing.
int32_t GlUniformLocationIn(uint32_t from, int32_t location, uint32_t to)
{
    int32_t found = -1;
    ForEachUniform(from, [&](const std::string& name, GLenum, GLint at) {
        // Without the test for -1, an unknown location would match a uniform that has no location
        // itself.
        if (at == location && location != -1) found = glGetUniformLocation(to, name.c_str());
    });
    return found;
}

void GlUseHostProgram() { glUseProgram(hostProgram); }

// `count` is the number of components, 1 to 4, not of array elements; other counts set nothing.
void GlSetUniform(int32_t location, int32_t count, const float* values)
{
    switch (count) {
    case 1:
        glUniform1fv(location, 1, values);
        break;
    case 2:
        glUniform2fv(location, 1, values);
        break;
    case 3:
        glUniform3fv(location, 1, values);
        break;
    case 4:
        glUniform4fv(location, 1, values);
        break;
    default:
        break;
    }
}

// Turns the depth test off for the draw and back on only if it was on. Vertex array and buffer
// bindings end at 0, not at the caller's.
void GlDrawImmediate(uint32_t mode, const ImmediateVertex* vertices, int count)
{
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(
        GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(ImmediateVertex)), vertices, GL_STREAM_DRAW);
    glDrawArrays(mode, 0, count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    if (depthTest == GL_TRUE) glEnable(GL_DEPTH_TEST);
}
