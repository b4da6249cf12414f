// Programs made after start-up (the fast path's assembled ones) are drawn with only once the render
// thread has seen that their stages compiled and they linked: the host's create reports neither.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/host_layout.h"

enum ProgramCheck : int32_t { Unchecked, Usable, Broken };
// One place per program to check, numbered by the game thread. It publishes the handle (release)
// before the CheckProgram command that names the place, and reads the verdict with acquire.
struct CheckedProgram {
    std::atomic<CustomShaderHandle> program;
    std::atomic<int32_t> check;
};
// The per-pixel programs' places come first; the last is the program of bloom's layer.
inline constexpr int kPixelProgramPlaces = 256;
inline constexpr int kBloomLayerPlace = kPixelProgramPlaces;
inline constexpr int kCheckedProgramCount = kPixelProgramPlaces + 1;
extern CheckedProgram CheckedPrograms[kCheckedProgramCount];

// Render thread, handler of CheckProgram.
void CheckProgramStatus(int32_t place);
// Whether the program is one of them. Render thread.
bool IsCheckedProgram(CustomShaderHandle program);
