/*
 * Builds shader programs from GLSL ES source and draws small batches of vertices with them through
 * one shared vertex array and buffer. GlCreateShaderObjects has to run first, with a GL context
 * current, since it fills the object names that GlUseHostProgram and GlDrawImmediate use. Drawing
 * takes whichever program is current, so a caller selects one, sets its uniforms and then draws.
 * The one vertex array suits the programs built here because GlBuildProgram ties both inputs to
 * the attribute locations that the array describes.
 */
#include "gl_shaders.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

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

// No code here sets Diffuse: a sampler uniform starts at 0 after linking, which is texture unit 0.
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

std::string InfoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL counts the terminator in the length, so a 20-character log reports 21. At least one zero
    // byte is kept, so the search for '\0' below finds one even when there is no log.
    std::string text(length > 0 ? static_cast<size_t>(length) : 1, '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    text.resize(text.find('\0'));
    return text.empty() ? "(no info log)" : text;
}

// True when it compiled; otherwise the failure is reported.
bool Compile(GLuint shader, const char* source, void (*reportFailure)(const char*))
{
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return true;
    // The log text lives only until reportFailure returns; a callback that keeps it must copy it.
    reportFailure(InfoLog(shader, false).c_str());
    return false;
}

void ReportHostProgramFailure(const char* infoLog)
{
    fprintf(stderr, "libGTASA.so: the game's own program failed: %s\n", infoLog);
}

} // namespace

void GlCreateShaderObjects()
{
    hostProgram = GlBuildProgram(kHostVertexShader, kHostFragmentShader, &ReportHostProgramFailure);
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    // glVertexAttribPointer stores the buffer bound at that moment in the vertex array, so this
    // binding must come before it.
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
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    const bool vertexCompiled = Compile(vertex, vertexSource, reportFailure);
    const bool fragmentCompiled = Compile(fragment, fragmentSource, reportFailure);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute locations take effect at the next link, so they are bound before glLinkProgram.
    glBindAttribLocation(program, 0, "a_Position");
    glBindAttribLocation(program, 1, "a_TexCoord");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A failed compile already explains the failed link.
    if (linked != GL_TRUE && vertexCompiled && fragmentCompiled)
        reportFailure(InfoLog(program, true).c_str());
    // A shader deleted while attached is only marked for deletion; detaching first lets it go at
    // once.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

void GlUseProgram(uint32_t program) { glUseProgram(program); }

void GlUseHostProgram() { glUseProgram(hostProgram); }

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

void GlDrawImmediate(uint32_t mode, const ImmediateVertex* vertices, int count)
{
    // Read before the disable, so that the end turns the test back on only if it was on.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Replaces the buffer's whole contents on each draw; 3 vertices of 16 bytes upload 48.
    glBufferData(
        GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(ImmediateVertex)), vertices, GL_STREAM_DRAW);
    glDrawArrays(mode, 0, count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    if (depthTest == GL_TRUE) glEnable(GL_DEPTH_TEST);
}
