#include "recording_gl.h"

#include <cstring>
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
int32_t drawFramebuffer = 0;
int32_t readFramebuffer = 0;
uint32_t framebufferStatus = 36053; // GL_FRAMEBUFFER_COMPLETE
uint32_t nextName = 1;
bool failGen = false;
bool programLinks = true;
int32_t maxTextureSize = 4096;
std::map<std::pair<uint32_t, std::string>, int32_t> uniformLocations;
constexpr char kListsTimer[] =
    "GL_OES_depth_texture GL_EXT_disjoint_timer_query GL_EXT_texture_filter_anisotropic";
const char* extensions = kListsTimer;
bool queriesAvailable = true;
uint64_t queryNanoseconds = 1000000;
bool disjointPending = false;

namespace {
std::vector<Call> calls;
std::map<uint32_t, uint64_t> endedQueries; // name: its result
uint32_t runningQuery = 0;
void Record(const char* name, std::initializer_list<int64_t> args) { calls.push_back({name, args}); }
} // namespace

std::vector<Call>& Calls() { return calls; }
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
    extensions = kListsTimer;
    queriesAvailable = true;
    queryNanoseconds = 1000000;
    disjointPending = false;
    endedQueries.clear();
    runningQuery = 0;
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
void glDeleteTextures(GLsizei n, const GLuint* textures) { Record("glDeleteTextures", {n, textures[0]}); }
void glTexParameteri(GLenum target, GLenum name, GLint value)
{
    Record("glTexParameteri", {target, name, value});
}
void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
    GLint border, GLenum format, GLenum type, const void* pixels)
{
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
void glGetIntegerv(GLenum name, GLint* values)
{
    Record("glGetIntegerv", {name});
    if (name == GL_VIEWPORT)
        for (int i = 0; i < 4; ++i) values[i] = recgl::viewport[i];
    if (name == GL_CURRENT_PROGRAM) values[0] = recgl::currentProgram;
    if (name == GL_DRAW_FRAMEBUFFER_BINDING) values[0] = recgl::drawFramebuffer;
    if (name == GL_READ_FRAMEBUFFER_BINDING) values[0] = recgl::readFramebuffer;
    if (name == GL_MAX_TEXTURE_SIZE) values[0] = recgl::maxTextureSize;
    if (name == GL_GPU_DISJOINT_EXT) {
        values[0] = recgl::disjointPending ? 1 : 0;
        recgl::disjointPending = false;
    }
}
void glGetFloatv(GLenum name, GLfloat* values)
{
    Record("glGetFloatv", {name});
    if (name == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) values[0] = recgl::maxAnisotropy;
}
const GLubyte* glGetString(GLenum name)
{
    Record("glGetString", {name});
    return reinterpret_cast<const GLubyte*>(name == GL_EXTENSIONS ? recgl::extensions : recgl::version);
}
GLint glGetUniformLocation(GLuint program, const GLchar* name)
{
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

namespace {

void GenQueries(GLsizei n, GLuint* names)
{
    for (GLsizei i = 0; i < n; ++i) names[i] = recgl::nextName++;
    Record("glGenQueriesEXT", {n, names[0]});
}
void BeginQuery(GLenum target, GLuint name)
{
    Record("glBeginQueryEXT", {target, name});
    recgl::endedQueries.erase(name);
    recgl::runningQuery = name;
}
void EndQuery(GLenum target)
{
    Record("glEndQueryEXT", {target});
    recgl::endedQueries[recgl::runningQuery] = recgl::queryNanoseconds + recgl::runningQuery;
    recgl::runningQuery = 0;
}
void GetQueryObjectuiv(GLuint name, GLenum parameter, GLuint* value)
{
    Record("glGetQueryObjectuivEXT", {name, parameter});
    if (parameter == GL_QUERY_RESULT_AVAILABLE_EXT)
        *value = recgl::queriesAvailable && recgl::endedQueries.count(name) != 0 ? 1 : 0;
}
void GetQueryObjectui64v(GLuint name, GLenum parameter, GLuint64* value)
{
    Record("glGetQueryObjectui64vEXT", {name, parameter});
    const auto ended = recgl::endedQueries.find(name);
    if (parameter == GL_QUERY_RESULT_EXT && ended != recgl::endedQueries.end()) *value = ended->second;
}

template <typename Fn> GlExtensionFunction AsExtension(Fn function)
{
    return reinterpret_cast<GlExtensionFunction>(function);
}

} // namespace

extern "C" GlExtensionFunction eglGetProcAddress(const char* name)
{
    recgl::Calls().push_back({std::string("eglGetProcAddress ") + name, {}});
    const std::pair<const char*, GlExtensionFunction> functions[] = {
        {"glGenQueriesEXT", AsExtension(GenQueries)},
        {"glBeginQueryEXT", AsExtension(BeginQuery)},
        {"glEndQueryEXT", AsExtension(EndQuery)},
        {"glGetQueryObjectuivEXT", AsExtension(GetQueryObjectuiv)},
        {"glGetQueryObjectui64vEXT", AsExtension(GetQueryObjectui64v)},
    };
    for (const auto& [known, function] : functions) {
        if (strcmp(known, name) == 0) return function;
    }
    return nullptr;
}
