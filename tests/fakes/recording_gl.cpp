/*
 * Defines the GL functions the mod calls, with C linkage, so that a unit test can link them in
 * place of a driver. Each one appends its name and arguments to one list, which Calls hands out,
 * and the queries answer from the variables of recgl that a test sets beforehand. No GL state is
 * modelled: binding a framebuffer or setting a viewport does not change what a later query
 * answers. Reset belongs before a test's own settings, since it puts several of them back to their
 * defaults.
 */
#include "recording_gl.h"

#include <initializer_list>

#include "modframe/gles.h"

namespace recgl {

void PrintTo(const Call& call, std::ostream* out)
{
    *out << call.name << "(";
    for (size_t i = 0; i < call.args.size(); ++i) *out << (i > 0 ? ", " : "") << call.args[i];
    *out << ")";
}

int32_t viewport[4] = {0, 0, 0, 0};
int32_t currentProgram = 0;
float maxAnisotropy = 0.0f;
const char* version = "OpenGL ES 3.0 recording";
const char* extensions = "";
int32_t drawFramebuffer = 0;
int32_t readFramebuffer = 0;
uint32_t framebufferStatus = 36053; // GL_FRAMEBUFFER_COMPLETE
uint32_t nextName = 1;
bool failGen = false;
bool programLinks = true;
int32_t maxTextureSize = 4096;
std::map<std::pair<uint32_t, std::string>, int32_t> uniformLocations;

namespace {
std::vector<Call> calls;
// Arguments widen to int64_t, so signed sizes and unsigned enums or names share one list without
// narrowing and keep their sign.
void Record(const char* name, std::initializer_list<int64_t> args) { calls.push_back({name, args}); }
} // namespace

std::vector<Call>& Calls() { return calls; }
// viewport, currentProgram, maxAnisotropy, version and maxTextureSize are not touched here, so a
// value set by one test carries over to the next within the same process.
void Reset()
{
    calls.clear();
    uniformLocations.clear();
    drawFramebuffer = 0;
    readFramebuffer = 0;
    framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    nextName = 1;
    failGen = false;
    programLinks = true;
    extensions = "";
}

} // namespace recgl

using recgl::Record;

extern "C" {
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    Record("glViewport", {x, y, width, height});
}
void glActiveTexture(GLenum unit) { Record("glActiveTexture", {unit}); }
void glBindTexture(GLenum target, GLuint texture) { Record("glBindTexture", {target, texture}); }
// Only the first name is recorded, whatever n is, and it is read even for n = 0, so the array
// needs at least one element.
void glDeleteTextures(GLsizei n, const GLuint* textures) { Record("glDeleteTextures", {n, textures[0]}); }
void glTexParameteri(GLenum target, GLenum name, GLint value)
{
    Record("glTexParameteri", {target, name, value});
}
void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
    GLint border, GLenum format, GLenum type, const void* pixels)
{
    // The pixel pointer is recorded as 1 or 0, since an address would differ from run to run.
    Record("glTexImage2D",
        {target, level, internalFormat, width, height, border, format, type, pixels != nullptr});
}
void glCopyTexSubImage2D(
    GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y, GLsizei width, GLsizei height)
{
    Record("glCopyTexSubImage2D", {target, level, xOffset, yOffset, x, y, width, height});
}
void glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint texture, GLint level)
{
    Record("glFramebufferTexture2D", {target, attachment, texTarget, texture, level});
}
// A name not handled below is recorded but writes nothing, so the caller's variable keeps the
// value it had.
void glGetIntegerv(GLenum name, GLint* values)
{
    Record("glGetIntegerv", {name});
    if (name == GL_VIEWPORT)
        for (int i = 0; i < 4; ++i) values[i] = recgl::viewport[i];
    if (name == GL_CURRENT_PROGRAM) values[0] = recgl::currentProgram;
    if (name == GL_DRAW_FRAMEBUFFER_BINDING) values[0] = recgl::drawFramebuffer;
    if (name == GL_READ_FRAMEBUFFER_BINDING) values[0] = recgl::readFramebuffer;
    if (name == GL_MAX_TEXTURE_SIZE) values[0] = recgl::maxTextureSize;
}
void glGetFloatv(GLenum name, GLfloat* values)
{
    Record("glGetFloatv", {name});
    if (name == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) values[0] = recgl::maxAnisotropy;
}
const GLubyte* glGetString(GLenum name)
{
    Record("glGetString", {name});
    // Every name other than GL_EXTENSIONS gets the version text.
    return reinterpret_cast<const GLubyte*>(name == GL_EXTENSIONS ? recgl::extensions : recgl::version);
}
GLint glGetUniformLocation(GLuint program, const GLchar* name)
{
    // The uniform's name becomes part of the call's name because args holds integers only: looking
    // up "tex" in program 7 records "glGetUniformLocation tex" with the argument 7.
    recgl::Calls().push_back({std::string("glGetUniformLocation ") + name, {program}});
    auto it = recgl::uniformLocations.find({program, name});
    return it == recgl::uniformLocations.end() ? -1 : it->second;
}
void glGetProgramiv(GLuint program, GLenum name, GLint* value)
{
    Record("glGetProgramiv", {program, name});
    if (name == GL_LINK_STATUS) value[0] = recgl::programLinks ? 1 : 0;
}
void glGetAttachedShaders(GLuint program, GLsizei capacity, GLsizei* count, GLuint* shaders)
{
    // With a count of 0 the caller has no shader to walk through, and its array stays unwritten.
    Record("glGetAttachedShaders", {program, capacity});
    *count = 0;
    (void)shaders;
}
void glGetShaderiv(GLuint shader, GLenum name, GLint* value)
{
    Record("glGetShaderiv", {shader, name});
    value[0] = 1;
}
void glUniform1i(GLint location, GLint value) { Record("glUniform1i", {location, value}); }
void glGenTextures(GLsizei n, GLuint* textures)
{
    // Names are given out before the call is recorded, so the record shows the first new name.
    // Textures and framebuffers share the counter: after Reset, one texture and then one
    // framebuffer get 1 and 2.
    for (GLsizei i = 0; i < n; ++i) textures[i] = recgl::failGen ? 0 : recgl::nextName++;
    Record("glGenTextures", {n, textures[0]});
}
void glGenFramebuffers(GLsizei n, GLuint* framebuffers)
{
    for (GLsizei i = 0; i < n; ++i) framebuffers[i] = recgl::failGen ? 0 : recgl::nextName++;
    Record("glGenFramebuffers", {n, framebuffers[0]});
}
void glDeleteFramebuffers(GLsizei n, const GLuint* framebuffers)
{
    Record("glDeleteFramebuffers", {n, framebuffers[0]});
}
void glBindFramebuffer(GLenum target, GLuint framebuffer)
{
    Record("glBindFramebuffer", {target, framebuffer});
}
GLenum glCheckFramebufferStatus(GLenum target)
{
    Record("glCheckFramebufferStatus", {target});
    return recgl::framebufferStatus;
}
void glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
    GLint dstX1, GLint dstY1, GLuint mask, GLenum filter)
{
    Record("glBlitFramebuffer", {srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter});
}
}
