// The GL side of the game's custom shaders and immediate-mode drawing, on the queue thread.
//
// Every program gets its vertex inputs at fixed locations before it is linked: "a_Position"
// (location 0, clip-space x and y) and "a_TexCoord" (location 1).
#pragma once

#include <cstdint>

struct ImmediateVertex {
    float x, y; // clip space
    float u, v;
};

// Renderer start: the game's own program and the immediate-mode vertex buffer.
void GlCreateShaderObjects();
// Compiles and links; every failed compile or link is passed to reportFailure with the driver's
// info log. The program name is returned even when it failed.
uint32_t GlBuildProgram(
    const char* vertexSource, const char* fragmentSource, void (*reportFailure)(const char* infoLog));
void GlUseProgram(uint32_t program);
// The game's own shading: the texture on unit 0 as it is.
void GlUseHostProgram();
// A float vector of 1 to 4 components, on the current program.
void GlSetUniform(int32_t location, int32_t count, const float* values);
// Draws with the current program, without depth test.
void GlDrawImmediate(uint32_t mode, const ImmediateVertex* vertices, int count);
