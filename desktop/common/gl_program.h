// The desktop world's one way of making a GL program from vertex and fragment source: for the game
// stand-in's programs, the bench's and the shader pack's test. Needs a current GLES 3 context.
//
// Every program gets its vertex inputs at fixed locations before it is linked: "a_Position"
// (location 0, clip-space x and y) and "a_TexCoord" (location 1).
#pragma once

#include <cstdint>
#include <functional>

// Compiles both stages and links them. Each failure goes to `reportFailure` with its step
// ("vertex", "fragment" or "link") and the driver's info log; a failed compile already explains
// the failed link, which is then not reported. The program's name is returned even when it failed.
uint32_t BuildGlProgram(const char* vertexSource, const char* fragmentSource,
    const std::function<void(const char* step, const char* infoLog)>& reportFailure);
