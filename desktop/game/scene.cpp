// A sky-coloured clear and three overlapping quads at different depths, drawn nearest first so
// that the depth test, not the order, decides what is seen. The farthest quad is textured.
#include "scene.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <cstdio>

#include "gl_shaders.h"
#include "image_region.h"

namespace {

constexpr const char kVertexShader[] = R"(#version 300 es
in vec3 a_Position;
in vec2 a_TexCoord;
out vec2 uv;
void main()
{
    uv = a_TexCoord;
    gl_Position = vec4(a_Position, 1.0);
}
)";

constexpr const char kFragmentShader[] = R"(#version 300 es
precision mediump float;
uniform sampler2D Diffuse;
uniform vec4 Tint;
in vec2 uv;
out vec4 colour;
void main()
{
    colour = Tint * texture(Diffuse, uv);
}
)";

struct SceneVertex {
    float x, y, z; // clip space
    float u, v;
};

struct Quad {
    float left, bottom, right, top, depth;
    float tint[4];
    // Picks the checker or the one-texel white texture, so that one shader serves both kinds of
    // quad.
    bool textured;
};

// Nearest first.
constexpr Quad kQuads[] = {
    {-0.2f, -0.6f, 0.5f, 0.1f, -0.4f, {0.2f, 0.8f, 0.3f, 1.0f}, false},
    {-0.5f, -0.3f, 0.2f, 0.4f, 0.2f, {0.9f, 0.2f, 0.2f, 1.0f}, false},
    {-0.9f, -0.9f, 0.9f, 0.0f, 0.7f, {1.0f, 1.0f, 1.0f, 1.0f}, true},
};
constexpr int kQuadCount = sizeof kQuads / sizeof kQuads[0];

GLuint program = 0, vertexArray = 0, vertexBuffer = 0;
GLuint checkerTexture = 0, whiteTexture = 0;
GLint tintLocation = -1;

void ReportFailure(const char* infoLog)
{
    fprintf(stderr, "libGTASA.so: the scene's program failed: %s\n", infoLog);
}

void CreateProgram()
{
    program = GlBuildProgram(kVertexShader, kFragmentShader, &ReportFailure);
    tintLocation = glGetUniformLocation(program, "Tint");
    glUseProgram(program);
    // glUniform1i acts on the program in use, so the program has to be bound first. The sampler
    // reads unit 0, where SceneDraw binds its textures.
    glUniform1i(glGetUniformLocation(program, "Diffuse"), 0);
    glUseProgram(0);
}

void CreateVertices()
{
    // Four vertices per quad in triangle-strip order: bottom left, bottom right, top left, top
    // right. Quad i starts at vertex i * 4, and SceneDraw draws by the same rule. The texture
    // coordinates repeat the checker four times across and twice up.
    SceneVertex vertices[kQuadCount * 4];
    for (int i = 0; i < kQuadCount; ++i) {
        const Quad& q = kQuads[i];
        vertices[i * 4 + 0] = {q.left, q.bottom, q.depth, 0.0f, 0.0f};
        vertices[i * 4 + 1] = {q.right, q.bottom, q.depth, 4.0f, 0.0f};
        vertices[i * 4 + 2] = {q.left, q.top, q.depth, 0.0f, 2.0f};
        vertices[i * 4 + 3] = {q.right, q.top, q.depth, 4.0f, 2.0f};
    }
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SceneVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(
        1, 2, GL_FLOAT, GL_FALSE, sizeof(SceneVertex), reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Made like every texture of the game: uploaded, then set up through the game's set-up function.
GLuint CreateTexture(int size, const uint32_t* texels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Has to come while the texture is still bound.
    SetUpTexture(GL_TEXTURE_2D, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

} // namespace

void SceneCreate()
{
    CreateProgram();
    CreateVertices();
    uint32_t checker[8 * 8];
    // Row plus column decides the shade: texel 0 (0 + 0) is light, texel 1 (0 + 1) and texel 8 (1
    // + 0) are dark, texel 9 (1 + 1) is light again.
    for (int i = 0; i < 8 * 8; ++i) checker[i] = ((i / 8 + i % 8) % 2 == 0) ? 0xFFE0E0E0u : 0xFF606060u;
    checkerTexture = CreateTexture(8, checker);
    // White multiplied by the tint leaves the tint itself, so an untextured quad shows its plain
    // colour.
    const uint32_t white = 0xFFFFFFFFu;
    whiteTexture = CreateTexture(1, &white);
}

void SceneDraw()
{
    GLint oldProgram = 0, oldTexture = 0, oldActive = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &oldActive);
    // The texture binding belongs to the active unit. The old unit is therefore noted before the
    // switch, and the binding read after it.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // glClear obeys the depth mask, so writing must be on before the clear. With the default depth
    // range the quads land at 0.3, 0.6 and 0.85, all nearer than the cleared 1.0.
    glDepthMask(GL_TRUE);
    glClearColor(0.35f, 0.55f, 0.85f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    for (int i = 0; i < kQuadCount; ++i) {
        glBindTexture(GL_TEXTURE_2D, kQuads[i].textured ? checkerTexture : whiteTexture);
        glUniform4fv(tintLocation, 1, kQuads[i].tint);
        glDrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
    }
    glBindVertexArray(0);

    // The test was switched on above, so only a caller that had it off needs a change.
    if (depthTest != GL_TRUE) glDisable(GL_DEPTH_TEST);
    // Unit 0 is still active here; restoring the active unit first could put the texture on the
    // wrong one.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    glActiveTexture(static_cast<GLenum>(oldActive));
    glUseProgram(static_cast<GLuint>(oldProgram));
}
