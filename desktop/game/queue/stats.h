// Render-thread time per custom shader, for the preview tool's statistics. Queue thread.
#pragma once

#include <cstdint>

// Around each packet's handler: the start returns the time to pass to the end (0 while nothing is
// measured); the end notes shader creations and selections and, while measuring, adds the
// packet's time to the shader it belongs to.
uint64_t ShaderTimeStart();
void ShaderTimeEnd(uint32_t command, const char* payload, uint64_t started);
