// The shader file format: each effect file under "shaders/" in the loader's data folder holds its
// vertex and fragment stages between tags, and both go to the host's shader factory.
#pragma once

#include <cstdint>

#include "host/host_layout.h"

enum class ShaderStage : uint8_t { Vertex = 0, Fragment = 1 };

// One stage's text, NUL-terminated inside the buffer the whole file was read into, which the
// caller owns; both null when the file or a tag is missing.
struct ShaderSection {
    char* buffer;
    const char* text;
};
ShaderSection ReadShaderSection(const char* fileName, ShaderStage stage);

// Builds one effect program from its file; null, with no host call, when either stage is missing.
CustomShaderHandle CompileEffectShader(const char* fileName);
