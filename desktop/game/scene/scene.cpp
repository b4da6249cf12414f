// Sky, ground and boxes of scene_layout.h with a perspective camera, or a backdrop image with its
// depth. Drawing order: the sky without depth, then the ground and the boxes with depth test.
#include "scene/scene.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "exports/image_region.h"
#include "gl/gl_shaders.h"
#include "scene/scene_layout.h"

namespace {

// The offset is added before the camera matrix, so it moves an object in world space. Still
// objects use zero, and the moving box is shifted without touching its vertices.
constexpr const char kObjectVertexShader[] = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_TexCoord;
layout(location = 2) in vec3 a_Colour;
uniform mat4 u_ViewProjection;
uniform vec3 u_Offset;
out vec2 uv;
out vec3 shade;
void main()
{
    uv = a_TexCoord;
    shade = a_Colour;
    gl_Position = u_ViewProjection * vec4(a_Position + u_Offset, 1.0);
}
)";

constexpr const char kObjectFragmentShader[] = R"(#version 300 es
precision highp float;
uniform sampler2D Diffuse;
in vec2 uv;
in vec3 shade;
out vec4 colour;
void main()
{
    colour = vec4(shade * texture(Diffuse, uv).rgb, 1.0);
}
)";

// The corner, scaled by the half-angle tangents, becomes a view ray that is turned about the
// vertical axis. At yaw 0 the pair is (1, 0) and the centre ray is (0, 0, -1); at a quarter turn
// it is (0, 1) and the centre ray is (-1, 0, 0), so a positive yaw turns left.
constexpr const char kSkyVertexShader[] = R"(#version 300 es
layout(location = 0) in vec2 a_Position;
uniform vec2 u_TanHalfFov;
uniform vec2 u_Yaw; // cosine and sine of the camera's turn
out vec3 ray;
void main()
{
    vec2 view = a_Position * u_TanHalfFov;
    ray = vec3(view.x * u_Yaw.x - u_Yaw.y, view.y, -view.x * u_Yaw.y - u_Yaw.x);
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
)";

constexpr const char kSkyFragmentShader[] = R"(#version 300 es
precision highp float;
uniform samplerCube Sky;
in vec3 ray;
out vec4 colour;
void main()
{
    colour = vec4(texture(Sky, ray).rgb, 1.0);
}
)";

constexpr const char kBackdropVertexShader[] = R"(#version 300 es
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_TexCoord;
out vec2 uv;
void main()
{
    uv = a_TexCoord;
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
)";

// Writes the depth by hand, so that later passes find the backdrop's own depth in the buffer.
// Without a depth image every pixel gets 1.0, the far end.
constexpr const char kBackdropFragmentShader[] = R"(#version 300 es
precision highp float;
uniform sampler2D Colour;
uniform highp sampler2D Depth;
uniform bool HasDepth;
in vec2 uv;
out vec4 colour;
void main()
{
    colour = vec4(texture(Colour, uv).rgb, 1.0);
    gl_FragDepth = HasDepth ? texture(Depth, uv).r : 1.0;
}
)";

struct ObjectVertex {
    float x, y, z;
    float u, v;
    float r, g, b;
};

// Lit surfaces: ambient plus diffuse light from the upper left, in front of the scene.
constexpr float kLight[3] = {-0.4f, 0.8f, 0.45f};
// Ambient and diffuse add up to 1, and the light direction is almost exactly of unit length, so a
// surface facing the light keeps about its full colour.
constexpr float kAmbient = 0.35f;
constexpr float kDiffuse = 0.65f;

// A run of vertices drawn with one texture. It holds the address of the texture's name, not the
// name, because the ranges are built before the textures exist; the name is read at draw time.
struct DrawRange {
    GLint first;
    GLsizei count;
    const GLuint* texture;
};

struct Program {
    GLuint name = 0;
    // Stays -1 for a uniform the program lacks. GL ignores writes to location -1, so one struct
    // can serve three different programs.
    GLint viewProjection = -1, offset = -1, tanHalfFov = -1, yaw = -1, hasDepth = -1;
};

Program objects, sky, backdrop;
GLuint objectArray = 0, objectBuffer = 0, quadArray = 0, quadBuffer = 0;
GLuint groundTexture = 0, tileTexture = 0, whiteTexture = 0, skyTexture = 0;
GLuint backdropColour = 0, backdropDepth = 0;
bool backdropShown = false, backdropHasDepth = false;
std::vector<DrawRange> stillRanges;
DrawRange moverRange{};

void ReportFailure(const char* infoLog)
{
    fprintf(stderr, "libGTASA.so: a scene program failed: %s\n", infoLog);
}

Program BuildProgram(const char* vertexSource, const char* fragmentSource)
{
    Program program;
    program.name = GlBuildProgram(vertexSource, fragmentSource, &ReportFailure);
    program.viewProjection = glGetUniformLocation(program.name, "u_ViewProjection");
    program.offset = glGetUniformLocation(program.name, "u_Offset");
    program.tanHalfFov = glGetUniformLocation(program.name, "u_TanHalfFov");
    program.yaw = glGetUniformLocation(program.name, "u_Yaw");
    program.hasDepth = glGetUniformLocation(program.name, "HasDepth");
    return program;
}

// Sampler units are part of a program's state and need setting only once. The sky and the objects
// can share unit 0 because a unit has separate bindings for cube maps and 2-D textures; the
// backdrop's depth needs unit 1 beside its colour.
void BindSamplers()
{
    glUseProgram(objects.name);
    glUniform1i(glGetUniformLocation(objects.name, "Diffuse"), 0);
    glUseProgram(sky.name);
    glUniform1i(glGetUniformLocation(sky.name, "Sky"), 0);
    glUseProgram(backdrop.name);
    glUniform1i(glGetUniformLocation(backdrop.name, "Colour"), 0);
    glUniform1i(glGetUniformLocation(backdrop.name, "Depth"), 1);
    glUseProgram(0);
}

ObjectVertex Vertex(float x, float y, float z, float u, float v, const float rgb[3], float shade)
{
    return {x, y, z, u, v, rgb[0] * shade, rgb[1] * shade, rgb[2] * shade};
}

// Takes a unit normal. A face pointing up gives 0.35 + 0.65 * 0.8 = 0.87, one pointing to -x gives
// 0.61, and one pointing to +x faces away, is held at 0 and keeps the ambient 0.35. Emissive
// surfaces skip the light altogether.
float Shade(SceneSurface surface, const float normal[3])
{
    if (surface == SceneSurface::Emissive) return 1.0f;
    const float facing = normal[0] * kLight[0] + normal[1] * kLight[1] + normal[2] * kLight[2];
    return kAmbient + kDiffuse * (facing > 0.0f ? facing : 0.0f);
}

// Two triangles per face; each face's texture runs along its two other axes.
void AddBox(const SceneBox& box, std::vector<ObjectVertex>& vertices)
{
    for (int axis = 0; axis < 3; ++axis) {
        // The other two axes in cyclic order: axis 1 gives a = 2 and b = 0.
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (const float side : {-1.0f, 1.0f}) {
            float normal[3] = {0.0f, 0.0f, 0.0f};
            normal[axis] = side;
            const float shade = Shade(box.surface, normal);
            ObjectVertex corners[4];
            // The corners go round the face, so 0-1-2 and 0-2-3 share a diagonal and cover it
            // once. Both sides use the same order and so wind opposite ways seen from outside;
            // drawing the whole box relies on face culling being off.
            const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int i = 0; i < 4; ++i) {
                float p[3];
                p[axis] = box.centre[axis] + side * box.size[axis] / 2;
                p[a] = box.centre[a] + signs[i][0] * box.size[a] / 2;
                p[b] = box.centre[b] + signs[i][1] * box.size[b] / 2;
                // The sign becomes 0 or 1, then is scaled by the edge length, so the pattern keeps
                // its size on boxes of any size. An edge of twice kTileTextureRepeat runs from 0
                // to 2, which needs the texture's repeat wrapping.
                const float u = (signs[i][0] + 1) / 2 * box.size[a] / kTileTextureRepeat;
                const float v = (signs[i][1] + 1) / 2 * box.size[b] / kTileTextureRepeat;
                corners[i] = Vertex(p[0], p[1], p[2], u, v, box.colour, shade);
            }
            for (const int i : {0, 1, 2, 0, 2, 3}) vertices.push_back(corners[i]);
        }
    }
}

void AddGround(std::vector<ObjectVertex>& vertices)
{
    constexpr float h = kGroundHalfSize;
    // Coordinates run from -t to t, so one repeat covers kGroundTextureRepeat units of ground and
    // the pattern is anchored at the origin.
    constexpr float t = kGroundHalfSize / kGroundTextureRepeat;
    const float grey[3] = {1.0f, 1.0f, 1.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float shade = Shade(SceneSurface::Plain, up);
    const ObjectVertex corners[4] = {Vertex(-h, 0, -h, -t, -t, grey, shade),
        Vertex(h, 0, -h, t, -t, grey, shade), Vertex(h, 0, h, t, t, grey, shade),
        Vertex(-h, 0, h, -t, t, grey, shade)};
    for (const int i : {0, 1, 2, 0, 2, 3}) vertices.push_back(corners[i]);
}

const GLuint* TextureOf(SceneSurface surface)
{
    // Returns the address of a global, which stays valid and can be compared before the texture is
    // made. CreateObjectVertices sorts the boxes by it.
    return surface == SceneSurface::Tiled ? &tileTexture : &whiteTexture;
}

void CreateObjectVertices()
{
    std::vector<ObjectVertex> vertices;
    AddGround(vertices);
    stillRanges.push_back({0, static_cast<GLsizei>(vertices.size()), &groundTexture});
    // One draw per texture, with the boxes of each in the layout's order: each draw has a fixed cost
    // on llvmpipe, and tests run thousands of frames.
    for (const GLuint* texture : {&tileTexture, &whiteTexture}) {
        const auto first = static_cast<GLint>(vertices.size());
        for (const SceneBox& box : SceneStillBoxes()) {
            if (TextureOf(box.surface) == texture) AddBox(box, vertices);
        }
        // The count is whatever was added since first. A texture that no box uses gives a count of
        // 0, which draws nothing.
        stillRanges.push_back({first, static_cast<GLsizei>(vertices.size()) - first, texture});
    }
    // The mover shares the buffer but keeps a range of its own, since it is drawn with a different
    // offset.
    const auto first = static_cast<GLint>(vertices.size());
    AddBox(SceneMover(), vertices);
    moverRange = {first, static_cast<GLsizei>(vertices.size()) - first, TextureOf(SceneMover().surface)};

    glGenVertexArrays(1, &objectArray);
    glGenBuffers(1, &objectBuffer);
    glBindVertexArray(objectArray);
    glBindBuffer(GL_ARRAY_BUFFER, objectBuffer);
    // GL copies the data here, so the local vector may go when the function returns.
    glBufferData(GL_ARRAY_BUFFER,
        static_cast<GLsizeiptr>(vertices.size()) * static_cast<GLsizeiptr>(sizeof(ObjectVertex)),
        vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(ObjectVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(
        0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ObjectVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(
        1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ObjectVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(
        2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ObjectVertex, r)));
    glBindVertexArray(0);
    // The vertex array took note of the buffer at each glVertexAttribPointer call, so unbinding it
    // here does not detach the attributes.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The whole target as a triangle strip: clip-space corner, then texture coordinate.
void CreateQuad()
{
    // Each group of four is x, y, u, v. The sky program reads only the position; the backdrop
    // program reads both.
    const float corners[16] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    glGenVertexArrays(1, &quadArray);
    glGenBuffers(1, &quadBuffer);
    glBindVertexArray(quadArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(
        1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Made like every texture of the game: uploaded, then set up through the game's set-up
// function with the texture bound.
GLuint CreateTexture2D(int size, const std::vector<uint32_t>& texels, GLint filter, bool mipmaps)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // A mipmapped filter needs the full chain of levels, or the texture is incomplete and samples
    // as black. The levels are made from the image just uploaded, so this has to follow
    // glTexImage2D.
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    SetUpTexture(GL_TEXTURE_2D, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

GLuint CreateSkyTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    for (int face = 0; face < 6; ++face) {
        // The six face targets are consecutive values starting at positive X, so face 0 to 5 must
        // follow GL's order: +X, -X, +Y, -Y, +Z, -Z. The texels are copied during the call and
        // need not outlive it.
        glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA, kSkyFaceSize,
            kSkyFaceSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, SceneSkyTexels(face).data());
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SetUpTexture(GL_TEXTURE_CUBE_MAP, GL_LINEAR);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return texture;
}

// Pixel for pixel: the backdrop is sampled at the nearest texel. It stands for a frame the game
// drew, not for one of its textures, so it is not set up through the game's set-up function (a
// mod's filtering there, anisotropy on llvmpipe in particular, would blur it).
GLuint CreateBackdropTexture(
    int width, int height, GLint internalFormat, GLenum format, GLenum type, const void* data)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, data);
    // The alignment is context state rather than texture state, so it goes back to GL's initial 4
    // for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The initial minifying filter expects mipmaps, which this texture has not got. Nearest also
    // suits the R32F depth, a format that core OpenGL ES 3.0 cannot filter linearly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void DeleteTexture(GLuint& texture)
{
    if (texture != 0) glDeleteTextures(1, &texture);
    // Zero marks the slot as empty, so a repeated call does nothing.
    texture = 0;
}

// Fills the target with the quad and leaves the cleared depth of 1.0 alone, so that everything
// drawn afterwards passes in front of it. DrawObjects has to come next in the frame, and it sets
// the depth state it needs itself.
void DrawSky(int width, int height, float yaw)
{
    float tanHalf[2];
    SceneTanHalfFov(width, height, tanHalf);
    const float turn[2] = {std::cos(yaw), std::sin(yaw)};
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(sky.name);
    glUniform2fv(sky.tanHalfFov, 1, tanHalf);
    glUniform2fv(sky.yaw, 1, turn);
    glBindTexture(GL_TEXTURE_CUBE_MAP, skyTexture);
    glBindVertexArray(quadArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void DrawObjects(uint32_t frame, int width, int height, const SceneCamera& camera)
{
    const SceneMatrix viewProjection = SceneViewProjection(width, height, camera);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glUseProgram(objects.name);
    glUniformMatrix4fv(objects.viewProjection, 1, GL_FALSE, viewProjection.m);
    glBindVertexArray(objectArray);
    // A uniform keeps its value between frames, so the offset still holds the mover's last
    // position and must go back to zero before the still ranges.
    const float still[3] = {0.0f, 0.0f, 0.0f};
    glUniform3fv(objects.offset, 1, still);
    for (const DrawRange& range : stillRanges) {
        glBindTexture(GL_TEXTURE_2D, *range.texture);
        glDrawArrays(GL_TRIANGLES, range.first, range.count);
    }
    // The frame number alone sets the position, along x only, so a repeated frame number gives the
    // same picture for the same camera and size.
    const float moved[3] = {SceneMoverX(frame), 0.0f, 0.0f};
    glUniform3fv(objects.offset, 1, moved);
    glBindTexture(GL_TEXTURE_2D, *moverRange.texture);
    glDrawArrays(GL_TRIANGLES, moverRange.first, moverRange.count);
}

void DrawBackdrop()
{
    glEnable(GL_DEPTH_TEST);
    // The test must be enabled, because GL writes no depth without it, yet it must let every pixel
    // through: a backdrop depth of 1.0 would fail GL_LESS against the cleared 1.0.
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glUseProgram(backdrop.name);
    glUniform1i(backdrop.hasDepth, backdropHasDepth ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, backdropColour);
    glActiveTexture(GL_TEXTURE1);
    // This is 0 when there is no depth image; HasDepth then keeps the sample from being used.
    glBindTexture(GL_TEXTURE_2D, backdropDepth);
    // The code around this expects unit 0 to be active.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace

// Needs a current GL context. The programs come before BindSamplers, which looks up their
// uniforms; the textures may follow the vertices because the draw ranges only point at their
// names.
void SceneCreate()
{
    objects = BuildProgram(kObjectVertexShader, kObjectFragmentShader);
    sky = BuildProgram(kSkyVertexShader, kSkyFragmentShader);
    backdrop = BuildProgram(kBackdropVertexShader, kBackdropFragmentShader);
    BindSamplers();
    // CreateObjectVertices appends, so a second start would otherwise draw the old ranges as well.
    stillRanges.clear();
    CreateObjectVertices();
    CreateQuad();
    groundTexture = CreateTexture2D(kGroundTextureSize, SceneGroundTexels(), GL_LINEAR_MIPMAP_LINEAR, true);
    tileTexture = CreateTexture2D(kTileTextureSize, SceneTileTexels(), GL_LINEAR_MIPMAP_LINEAR, true);
    whiteTexture = CreateTexture2D(1, {0xFFFFFFFFu}, GL_NEAREST, false);
    skyTexture = CreateSkyTexture();
    backdropColour = backdropDepth = 0;
    backdropShown = backdropHasDepth = false;
}

// Replaces the backdrop, or with null returns to the sky and boxes. The image is uploaded during
// the call and not kept. Its depth, when not empty, must have as many values as the colour has
// pixels, since it is uploaded with the same width and height.
void SceneSetBackdrop(const BackdropImage* image)
{
    GLint oldTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    DeleteTexture(backdropColour);
    DeleteTexture(backdropDepth);
    backdropShown = image != nullptr;
    backdropHasDepth = image != nullptr && !image->depth.empty();
    if (image != nullptr) {
        backdropColour = CreateBackdropTexture(
            image->width, image->height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, image->rgba.data());
    }
    if (backdropHasDepth) {
        backdropDepth = CreateBackdropTexture(
            image->width, image->height, GL_R32F, GL_RED, GL_FLOAT, image->depth.data());
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
}

void SceneDraw(uint32_t frame, int width, int height, const SceneCamera& camera)
{
    GLint oldProgram = 0, oldActive = 0, oldTexture = 0, oldCube = 0, oldUnit1 = 0, oldDepthFunc = 0;
    GLboolean oldDepthMask = GL_TRUE;
    glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &oldActive);
    // Binding queries answer for the active unit, so each unit is made active before it is read.
    // The caller's own unit was noted first. Unit 0 comes last because the drawing functions start
    // from it.
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldUnit1);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &oldCube);
    glGetIntegerv(GL_DEPTH_FUNC, &oldDepthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &oldDepthMask);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);

    // glClear leaves the depth alone while its mask is off, so the caller's mask must not be in
    // force here.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (backdropShown) {
        DrawBackdrop();
    } else {
        DrawSky(width, height, camera.yaw);
        DrawObjects(frame, width, height, camera);
    }
    glBindVertexArray(0);

    if (depthTest == GL_TRUE) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthFunc(static_cast<GLenum>(oldDepthFunc));
    glDepthMask(oldDepthMask);
    // Each texture goes back while its unit is active, and the caller's active unit is restored
    // only after both are done.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldUnit1));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(oldCube));
    glActiveTexture(static_cast<GLenum>(oldActive));
    glUseProgram(static_cast<GLuint>(oldProgram));
}
