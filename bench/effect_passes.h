// Each effect's exact sequence of texture bindings, captures, program selections, uniforms and
// draws, as the mod's compositor queues it with only that effect on: recorded from ComposeFrame
// against the recording host, for the benches that replay it on GL or count what it moves.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/host_layout.h"
#include "renderer/effect_programs.h"
#include "renderer/per_pixel.h"
#include "settings/config.h"

namespace bench {

struct PassStep {
    // Command: one of the fast path's packets, carried out by the mod's own dispatcher.
    enum Kind : uint8_t { SelectUnit, Bind, Capture, Use, Uniform, Draw, Command };
    Kind kind;
    uint32_t value = 0;                   // SelectUnit: unit enum; Bind: frame texture name; Uniform: slot
    CustomShaderHandle program = nullptr; // Use (null: the host's own shading), Uniform
    std::vector<float> values;            // Uniform
    std::vector<int32_t> words;           // Command: the packet's type and five argument words
};

// How many texels one pixel of a program's draw reads through a sampler, as its shader file
// fetches them on a screen of the given height with the settings as they stand.
struct SamplerTaps {
    TextureUnit unit;
    std::function<int(int height)> taps;
};

struct EffectProgram {
    CustomShaderHandle EffectProgramHandles::*handle;
    const char* file;
    std::vector<SamplerTaps> taps;
    // A blur's components of "u_Blur" (0: none): its taps lie along the draw's direction.
    int blurComponents = 0;
};
// Every program a pass draws with, and grading, which none does.
const std::vector<EffectProgram>& EffectProgramTable();
// The fast path's per-pixel draws of two or more effects with every per-pixel effect on, drawn
// only on that path: each one's effects, handle and fetches.
struct CombinedDraw {
    PixelEffectSet effects;
    bool inPlace; // reading the framebuffer it draws into
    CustomShaderHandle handle;
    EffectProgram program;
};
const std::vector<CombinedDraw>& CombinedDraws();
// The fast path's first step of bloom's layer, drawn only on that path: its handle and fetches.
struct FastProgram {
    CustomShaderHandle handle;
    EffectProgram program;
};
const FastProgram& BloomLayerDraw();
// The table's row of a handle in EffectPrograms (or of the per-pixel program), or null.
const EffectProgram* ProgramOf(CustomShaderHandle handle);

struct Effect {
    const char* name;
    ConfigEntry** enable;
};
// In the compositor's order.
const std::vector<Effect>& Effects();

// Gives every program a handle of the recording host, kept for the run, and the fast path its
// per-pixel program for every per-pixel effect and bloom's first step its own; the GL bench names their
// records' programs.
void MakeEffectPrograms();

// The compositor's sequence for `effect` alone on a screen of the given size, with the settings
// as they stand. Leaves the recording host installed.
std::vector<PassStep> RecordEffect(const Effect& effect, int width, int height);

// The compositor's sequence with every effect on, on the path Misc/FastPath chooses; the fast path
// is given its program and told its targets exist at this size.
std::vector<PassStep> RecordFrame(int width, int height);

int CountOf(const std::vector<PassStep>& steps, PassStep::Kind kind);
// Texels read per pixel over all draws of the sequence on a screen of that height.
int TexelsPerPixel(const std::vector<PassStep>& steps, int height);

} // namespace bench
