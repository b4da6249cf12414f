/*
 * Compiles a vertex and a fragment shader, links them into one program and reports failures with
 * the driver's own text. BuildGlProgram runs Compile for each stage and then links; both failure
 * paths take their text from InfoLog. A failed step does not end the build early, so the shader
 * objects are cleaned up on failure too.
 */
#include "gl_program.h"

#include <GLES3/gl3.h>

#include <string>

namespace {

std::string InfoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL counts the terminating null in the length: a log of 4 characters gives 5, and the resize
    // below cuts it back to 4. With length 0 the single null byte is what find() hits, so the text
    // becomes empty.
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
bool Compile(GLuint shader, const char* source, const char* step,
    const std::function<void(const char*, const char*)>& reportFailure)
{
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return true;
    reportFailure(step, InfoLog(shader, false).c_str());
    return false;
}

} // namespace

uint32_t BuildGlProgram(const char* vertexSource, const char* fragmentSource,
    const std::function<void(const char* step, const char* infoLog)>& reportFailure)
{
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    const bool vertexCompiled = Compile(vertex, vertexSource, "vertex", reportFailure);
    const bool fragmentCompiled = Compile(fragment, fragmentSource, "fragment", reportFailure);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute locations take effect only at the next link, so they are bound before
    // glLinkProgram.
    glBindAttribLocation(program, 0, "a_Position");
    glBindAttribLocation(program, 1, "a_TexCoord");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE && vertexCompiled && fragmentCompiled)
        reportFailure("link", InfoLog(program, true).c_str());
    // A deleted shader lives on while it is attached; detaching first lets the deletes free both.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}
