// Anisotropic filtering of the host's 2-D textures, and the GL facts and shader failures the log
// keeps.
#pragma once

#include <cstdint>

// The device's largest anisotropy; 0 until the host's renderer starts, and 0 for good without the
// extension, which keeps OnTextureSetup from doing anything. Render thread only.
extern float MaxAnisotropy;

// Replaces RQ_Command_rqInit. Render thread.
void OnRenderInit(char*& data);
// Replaces the host's texture set-up function. Render thread.
void OnTextureSetup(uint32_t target, uint32_t value);
// Replaces the host's call that reports a failed shader compilation.
void OnShaderCompileFailed(const char* text);
// Whether the context lists the extension, as a whole word of its list. Render thread.
bool HasExtension(const char* name);
