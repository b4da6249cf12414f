// The fast path's one per-pixel draw. Its program is assembled from the per-pixel effects' own
// shader files, for the set of them that is on: the part of each file between "EFFECT_START" and
// "EFFECT_END" (shaders/README.md), set one after another into the frame of kCombinedShaderFile.
// An edit to an effect's file therefore shows on both paths. A blurred layer's draw back (a
// BlurLayer effect's) is such a part too, the first of the draw: it reads its layer on the blur
// texture's unit.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/host_layout.h"
#include "renderer/compositor.h"
#include "renderer/render_thread/program_checks.h"

inline constexpr bool IsPixelPart(StageKind kind)
{
    return kind == StageKind::PerPixel || kind == StageKind::BlurLayer;
}
inline constexpr int CountPixelEffects()
{
    int count = 0;
    for (const EffectRow& row : EffectRows) count += IsPixelPart(row.kind);
    return count;
}
inline constexpr int kPixelEffectCount = CountPixelEffects();
// A set of per-pixel effects: bit i is the i-th per-pixel row of the effect table.
using PixelEffectSet = uint32_t;
inline constexpr int kPixelEffectSets = 1 << kPixelEffectCount;

// The per-pixel effects in the table's order.
inline constexpr std::array<EffectId, kPixelEffectCount> PixelEffectIds()
{
    std::array<EffectId, kPixelEffectCount> ids{};
    int next = 0;
    for (int effect = 0; effect < kEffectCount; ++effect) {
        if (IsPixelPart(EffectRows[effect].kind)) ids[next++] = static_cast<EffectId>(effect);
    }
    return ids;
}
inline constexpr std::array<EffectId, kPixelEffectCount> PixelEffects = PixelEffectIds();

// The bit of a per-pixel effect in a set.
inline constexpr PixelEffectSet PixelBitOf(EffectId effect)
{
    for (int bit = 0; bit < kPixelEffectCount; ++bit) {
        if (PixelEffects[bit] == effect) return 1u << bit;
    }
    return 0;
}

// The file whose part a per-pixel effect adds to the draw: its first program's.
inline constexpr const char* PixelPartFile(EffectId effect)
{
    for (const ProgramRow& row : ProgramRows) {
        if (row.effect == effect) return row.file;
    }
    return nullptr;
}

// The set of the frame: the per-pixel effects that are on, and the layers whose stage leaves their
// draw back to the per-pixel draw this frame.
PixelEffectSet PixelEffectsOf(const FrameEffects& on);
int PixelEffectCountOf(PixelEffectSet effects);
// The draws a set takes, in order, into `draws`; their count. A draw ends before an effect that
// reads around each pixel when one before it in the draw does too: in one draw the later one
// would run the earlier one again at every point it reads.
int PixelDrawsOf(PixelEffectSet effects, PixelEffectSet (&draws)[kPixelEffectCount]);

// The parts of the set that draw a blurred layer back.
PixelEffectSet LayerPartsOf(PixelEffectSet effects);

// Whether the set can draw in place, reading the framebuffer it draws into: no effect of it reads
// around its pixel, and it draws no layer back (whose stage needs the frame as a texture).
bool CanDrawInPlace(PixelEffectSet effects);

// The uniforms of each per-pixel effect of a frame, as its settings give them (read once a frame:
// the program's choice and its uniforms both need them).
struct PixelUniforms {
    ProgramUniforms of[kPixelEffectCount];
};
PixelUniforms PixelUniformsOf(PixelEffectSet effects);

// The neutral values (an EffectPass's) that the settings of a set's effects hold: bit
// kMaxNeutralValues * i + n is the n-th of the i-th per-pixel effect's. Reads the settings.
using NeutralSet = uint64_t;
static_assert(kPixelEffectCount * kMaxNeutralValues <= 64, "a bit for each neutral value");
NeutralSet NeutralValuesOf(PixelEffectSet effects, const PixelUniforms& uniforms);

// What a per-pixel program is made for: its effects, in place, reading the pixel from the
// framebuffer it draws into (GL_EXT_shader_framebuffer_fetch), or from a texture on unit 0, and
// the neutral values built into it as constants.
struct PixelProgramKey {
    PixelEffectSet effects;
    bool inPlace;
    NeutralSet neutral;
};

// The programs made or given so far, each in a checked place (CheckedPrograms) of its own, taken
// the first time its key is needed: made by the game thread, published in the place, whose verdict
// the game thread waits for before it draws with it.
struct PixelPlace {
    PixelProgramKey key;
    bool taken;
    bool given; // made elsewhere, for each key of its set
};
struct PixelProgramState {
    PixelPlace places[kPixelProgramPlaces]; // game thread
};
extern PixelProgramState PixelPrograms;

// Programs are kept for the life of the process, each in a place of program_checks'. A key with
// neutral values takes a place only while more than these are free, and is drawn with its set's
// program for none after that: however many settings a player moves, new sets still find room.
inline constexpr int kPlacesKeptForSets = kPixelProgramPlaces / 4;

// The program of a key, made the first time it is asked for. Until it is there, another one of its
// set's made before, for some of its neutral values only; null while there is none: the render
// thread has not yet checked that one compiled and linked, or it could not be made (then logged
// once, and the fast path is left out). Game thread.
CustomShaderHandle PixelProgram(const PixelProgramKey& key);
// Gives it each effect's uniforms, where the assembly packed them.
void SetPixelUniforms(CustomShaderHandle program, PixelEffectSet effects, const PixelUniforms& uniforms);

// The assembled stage texts; false when a file or a part is missing, or the uniforms do not fit
// the host's slots. Reads the shader files.
bool AssemblePixelProgram(const PixelProgramKey& key, std::string& vertex, std::string& fragment);

// A program made and checked elsewhere (the bench builds its own), used for the set from now on
// whatever its settings hold; null forgets the set's programs, so that the next frame that needs
// one makes it again.
void SetPixelProgram(PixelEffectSet effects, bool inPlace, CustomShaderHandle program);
