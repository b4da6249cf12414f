// The GL side of the game's custom shaders and immediate-mode drawing, on the queue thread. Its
// programs are made by BuildGlProgram (desktop/common/gl_program.h), with the vertex inputs at
// their fixed locations.
#pragma once

#include <cstdint>

struct ImmediateVertex {
    float x, y; // clip space
    float u, v;
};

// Renderer start: the game's own program and the immediate-mode vertex buffer.
void GlCreateShaderObjects();
// BuildGlProgram, passing each failure's info log to reportFailure.
uint32_t GlBuildProgram(
    const char* vertexSource, const char* fragmentSource, void (*reportFailure)(const char* infoLog));
void GlUseProgram(uint32_t program);
void GlDeleteProgram(uint32_t program);
// Gives `to` the values that `from` holds in its active uniforms of the same name and type
// (floats, vectors of them, whole numbers and samplers); the current program stays current.
void GlCarryUniforms(uint32_t from, uint32_t to);
// The location in `to` of the uniform at `location` in `from`, by its name; -1 when `to` has none.
int32_t GlUniformLocationIn(uint32_t from, int32_t location, uint32_t to);
// The game's own shading: the texture on unit 0 as it is.
void GlUseHostProgram();
// A float vector of 1 to 4 components, on the current program.
void GlSetUniform(int32_t location, int32_t count, const float* values);
// Draws with the current program, without depth test.
void GlDrawImmediate(uint32_t mode, const ImmediateVertex* vertices, int count);
