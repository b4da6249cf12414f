/*
 * Puts a counting layer in front of the GL library by defining some of its entries here: each
 * wrapper notes or counts what the call does, then hands it on through Next. Storage calls and
 * links are noted whether or not counting is on, so textures and programs made before Start are
 * known to later draws. Draws and copies add to the totals only between Start and Stop. A draw's
 * cost comes from GL state queried at that moment, combined with the noted texture sizes and
 * framebuffer-fetch flags. These tables and totals are plain globals without a lock, so the calls
 * must not overlap on several threads.
 */
#include "bench/gl_traffic.h"

#include <GLES3/gl3.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// Charged for a draw's target whatever format its attachment has, and for a sampled texture whose
// format DepthBytes does not list.
constexpr double kColourBytes = 4;

struct TextureSize {
    int width = 0;
    int height = 0;
    double bytesPerTexel = kColourBytes;
};

bool counting = false;
gl_traffic::Totals totals;
// An entry outlives Start and Stop, and is replaced when the same name is given level 0 storage
// again.
std::map<GLuint, TextureSize> textures;    // every 2-D texture given storage, by name
std::map<GLuint, bool> fetchesFramebuffer; // by program name

// The GL library's own entry, behind the bench's.
template <typename Function> Function Next(Function& cached, const char* name)
{
    // RTLD_NEXT searches the libraries loaded after this executable. A plain lookup of the name
    // could return the wrapper defined below, which would then call itself without end. The caller
    // passes its own static pointer, so the search runs on the first call only.
    if (cached == nullptr) cached = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (cached == nullptr) std::abort(); // the bench links the GL library: it is there
    return cached;
}

// Returns 0 for anything that is not a depth format, which NoteStorage takes to mean colour. The
// type matters only for unsized GL_DEPTH_COMPONENT, where the pixel type sets the precision:
// unsigned short gives 2 bytes, anything else 4.
double DepthBytes(GLenum format, GLenum type)
{
    switch (format) {
    case GL_DEPTH_COMPONENT16:
        return 2;
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32F:
    case GL_DEPTH24_STENCIL8:
        return 4;
    case GL_DEPTH32F_STENCIL8:
        return 8;
    case GL_DEPTH_COMPONENT:
        return type == GL_UNSIGNED_SHORT ? 2 : 4;
    case GL_DEPTH_STENCIL:
        return 4;
    default:
        return 0;
    }
}

GLuint BoundTexture2D()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return static_cast<GLuint>(name);
}

// Must run with the texture already bound, since the name is taken from the active unit's binding.
// Only level 0 is kept, so a later mip upload cannot replace the base size. A 1920x1080
// GL_DEPTH_COMPONENT16 texture is kept at 2 bytes a texel, 4,147,200 bytes in all; as RGBA8 it
// would be 8,294,400.
void NoteStorage(GLenum target, GLint level, GLenum format, GLenum type, GLsizei width, GLsizei height)
{
    if (target != GL_TEXTURE_2D || level != 0) return;
    const double depth = DepthBytes(format, type);
    textures[BoundTexture2D()] = TextureSize{width, height, depth > 0 ? depth : kColourBytes};
}

double Bytes(const TextureSize& size)
{
    return static_cast<double>(size.width) * size.height * size.bytesPerTexel;
}

// The textures bound to the units of the current program's samplers.
std::set<GLuint> SampledTextures(GLuint program)
{
    // A set, so a texture reached through two samplers is charged once per draw.
    std::set<GLuint> sampled;
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    // The 2-D binding query answers for the active unit alone, so the loop has to switch units.
    // The caller's unit is put back at the end; otherwise its next glBindTexture would land on the
    // wrong one.
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    for (GLint i = 0; i < uniforms; ++i) {
        char name[128];
        GLint count = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &count, &type, name);
        if (type != GL_SAMPLER_2D && type != GL_SAMPLER_2D_SHADOW) continue;
        GLint unit = 0;
        // A sampler uniform holds a plain index, such as 2, while glActiveTexture wants the enum
        // GL_TEXTURE0 + 2. A sampler that was never set reads as 0, hence unit 0.
        glGetUniformiv(program, glGetUniformLocation(program, name), &unit);
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        sampled.insert(BoundTexture2D());
    }
    glActiveTexture(static_cast<GLenum>(activeUnit));
    return sampled;
}

// Whether the program's fragment stage reads the pixel it writes (framebuffer fetch, as the shader
// pack's language, GLSL ES 1.00, spells it).
// Whether a program's fragment stage reads the framebuffer it draws into: it enables a
// framebuffer-fetch extension. Noted when it links, while its shaders are still attached.
void NoteFramebufferFetch(GLuint program)
{
    GLuint shaders[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 4, &count, shaders);
    bool fetches = false;
    for (GLsizei i = 0; i < count; ++i) {
        GLint type = 0, length = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
        // The reported length includes the terminating null; 0 means the shader has no source.
        if (type != GL_FRAGMENT_SHADER || length <= 0) continue;
        std::string source(static_cast<size_t>(length), '\0');
        glGetShaderSource(shaders[i], length, nullptr, source.data());
        fetches = fetches || source.find("#extension GL_EXT_shader_framebuffer_fetch") != std::string::npos ||
            source.find("#extension GL_ARM_shader_framebuffer_fetch") != std::string::npos;
    }
    fetchesFramebuffer[program] = fetches;
}

// A program that was never noted at link time counts as not fetching.
bool FetchesFramebuffer(GLuint program)
{
    const auto known = fetchesFramebuffer.find(program);
    return known != fetchesFramebuffer.end() && known->second;
}

// Pixels of the draw framebuffer's colour that a draw covers: its viewport, within the attached
// texture when the bench knows its size.
double DrawnPixels()
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    int width = viewport[2], height = viewport[3];
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // The default framebuffer has no GL_COLOR_ATTACHMENT0 to ask about and no entry in the table,
    // so its viewport is taken whole.
    if (framebuffer != 0) {
        GLint kind = GL_NONE, name = 0;
        glGetFramebufferAttachmentParameteriv(
            GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &kind);
        // Renderbuffers have names of their own, which may equal a texture's; looking one up here
        // could find an unrelated size.
        if (kind == GL_TEXTURE) {
            glGetFramebufferAttachmentParameteriv(
                GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
            const auto found = textures.find(static_cast<GLuint>(name));
            if (found != textures.end()) {
                // Cuts off what lies past the far edge: a viewport at x = 100, 1920 wide, on a
                // texture 960 wide covers min(1920, 860) = 860 columns.
                width = std::min(width, found->second.width - viewport[0]);
                height = std::min(height, found->second.height - viewport[1]);
            }
        }
    }
    // A viewport starting beyond the texture leaves a negative size. Each side is raised to 0
    // before multiplying, as two negatives would give a positive area.
    return static_cast<double>(std::max(width, 0)) * std::max(height, 0);
}

// The vertex count plays no part: a draw is charged for its whole viewport. A blended 1920x1080
// draw sampling one 960x540 colour texture writes 8,294,400 bytes and reads 8,294,400 + 2,073,600
// = 10,368,000.
void CountDraw()
{
    if (!counting) return;
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const double written = DrawnPixels() * kColourBytes;
    totals.writeBytes += written;
    // One condition for both causes, so a draw that blends and also fetches reads its target once.
    if (glIsEnabled(GL_BLEND) || (program != 0 && FetchesFramebuffer(static_cast<GLuint>(program))))
        totals.readBytes += written;
    if (program != 0) {
        for (const GLuint texture : SampledTextures(static_cast<GLuint>(program))) {
            const auto found = textures.find(texture);
            if (found != textures.end()) totals.readBytes += Bytes(found->second);
        }
    }
    ++totals.draws;
}

// Source and destination are separate because a blit may scale.
void CountCopy(double sourcePixels, double destinationPixels, double bytesPerTexel)
{
    if (!counting) return;
    totals.readBytes += sourcePixels * bytesPerTexel;
    totals.writeBytes += destinationPixels * bytesPerTexel;
    ++totals.copies;
}

// A mirrored blit gives its corners in reverse order, so the differences are taken without sign.
double Area(GLint x0, GLint y0, GLint x1, GLint y1)
{
    return std::abs(static_cast<double>(x1 - x0)) * std::abs(static_cast<double>(y1 - y0));
}

} // namespace

namespace gl_traffic {

void Start()
{
    totals = Totals{};
    counting = true;
}

Totals Stop()
{
    counting = false;
    return totals;
}

} // namespace gl_traffic

// The entries counted, in front of the GL library's.
extern "C" {

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    static PFNGLDRAWARRAYSPROC next = nullptr;
    CountDraw();
    Next(next, "glDrawArrays")(mode, first, count);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    static PFNGLDRAWELEMENTSPROC next = nullptr;
    CountDraw();
    Next(next, "glDrawElements")(mode, count, type, indices);
}

GL_APICALL void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
    GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)
{
    static PFNGLTEXIMAGE2DPROC next = nullptr;
    NoteStorage(target, level, static_cast<GLenum>(internalformat), type, width, height);
    Next(next, "glTexImage2D")(target, level, internalformat, width, height, border, format, type, pixels);
}

GL_APICALL void GL_APIENTRY glTexStorage2D(
    GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height)
{
    static PFNGLTEXSTORAGE2DPROC next = nullptr;
    // Immutable storage defines its levels in one call, so the size given is level 0's. It takes
    // sized formats only, which need no pixel type.
    NoteStorage(target, 0, internalformat, GL_NONE, width, height);
    Next(next, "glTexStorage2D")(target, levels, internalformat, width, height);
}

GL_APICALL void GL_APIENTRY glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x,
    GLint y, GLsizei width, GLsizei height, GLint border)
{
    static PFNGLCOPYTEXIMAGE2DPROC next = nullptr;
    // This call both allocates the texture and copies into it, so it is noted as well as counted.
    NoteStorage(target, level, internalformat, GL_NONE, width, height);
    CountCopy(Area(0, 0, width, height), Area(0, 0, width, height), kColourBytes);
    Next(next, "glCopyTexImage2D")(target, level, internalformat, x, y, width, height, border);
}

GL_APICALL void GL_APIENTRY glCopyTexSubImage2D(
    GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height)
{
    static PFNGLCOPYTEXSUBIMAGE2DPROC next = nullptr;
    CountCopy(Area(0, 0, width, height), Area(0, 0, width, height), kColourBytes);
    Next(next, "glCopyTexSubImage2D")(target, level, xoffset, yoffset, x, y, width, height);
}

GL_APICALL void GL_APIENTRY glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0,
    GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter)
{
    static PFNGLBLITFRAMEBUFFERPROC next = nullptr;
    const double source = Area(srcX0, srcY0, srcX1, srcY1), destination = Area(dstX0, dstY0, dstX1, dstY1);
    // Each buffer in the mask is a copy of its own: a blit of colour and depth adds two to the
    // count. Stencil adds nothing by itself.
    if ((mask & GL_COLOR_BUFFER_BIT) != 0) CountCopy(source, destination, kColourBytes);
    if ((mask & GL_DEPTH_BUFFER_BIT) != 0) CountCopy(source, destination, 4);
    Next(next, "glBlitFramebuffer")(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}

GL_APICALL void GL_APIENTRY glLinkProgram(GLuint program)
{
    static PFNGLLINKPROGRAMPROC next = nullptr;
    Next(next, "glLinkProgram")(program);
    // Done before returning, because callers commonly detach and delete their shaders straight
    // after linking.
    NoteFramebufferFetch(program);
}

} // extern "C"
