// The effect programs as the two threads share them: the game thread makes them from their shader
// files and draws with them, the render thread gives each its sampler units and uniform locations
// at its first use. The one home of the texture units, the sampler names and the uniform slots.
#pragma once

#include <atomic>
#include <cstdint>
#include <unordered_set>

#include "host/host_layout.h"
#include "modframe/gles.h"
#include "settings/effect_table.h"

// In creation order. A handle stays null when its shader file could not be used, and until it is
// made for a program made at first use.
#define LV_PROGRAM_HANDLE(handle, file, effect, when) CustomShaderHandle handle;
struct EffectProgramHandles {
    LV_EFFECT_PROGRAMS(LV_PROGRAM_HANDLE)
};
#undef LV_PROGRAM_HANDLE
// Where each program of the table keeps its handle, in the table's order.
extern CustomShaderHandle EffectProgramHandles::*const ProgramHandleOf[kProgramCount];
// The GL program names of the mod's programs, -1 until known.
struct ProgramNameRange {
    int32_t lower;
    int32_t upper;
};

// The renderer's program state, by the thread that owns each part.
struct EffectProgramState {
    // Game thread: made at the first emu_SetAltRenderTarget, before `created` is published
    // (release); the render thread reads the handles only after it has seen the flag (acquire).
    EffectProgramHandles handles;
    std::atomic<bool> created;
    // Render thread only: the range of the programs' names, and the programs already given their
    // samplers and locations (made at the first select).
    ProgramNameRange idRange;
    std::unordered_set<int32_t>* configured;
    // Game thread: the programs made at first use that have been tried, by the table's index.
    bool lateTried[kProgramCount];
};
extern EffectProgramState EffectPrograms;

// Programs made after the others, at first use or by the fast path: the host names them above
// the range of the others. The game thread publishes each (release) in the first free place; the
// render thread sets each up at its first selection as it does the others.
inline constexpr int kMaxLatePrograms = 48;
extern std::atomic<CustomShaderHandle> LatePrograms[kMaxLatePrograms];
bool IsLateProgram(CustomShaderHandle program); // render thread

// Where each sampler reads from.
enum TextureUnit : uint32_t {
    DiffuseUnit = 0,
    BlurTextureUnit = 10,
    DepthTextureUnit = 11,
    PrevFrameTextureUnit = 12,
    // The fast path's assembled programs only: depth of field's layer beside bloom's.
    KeptLayerUnit = 13,
};
inline constexpr char kKeptLayerSampler[] = "KeptLayer";

// The shader record's slots that emu_CustomShaderUniform sets.
enum UniformSlot : uint32_t {
    ResolutionSlot = 0,
    TexelDeltaSlot = 1,
    BlurSlot = 2,
    SettingsSlot = 3,
    Settings1Slot = 4,
};
// Each slot's uniform name in the shaders, by UniformSlot.
inline constexpr const char* kUniformNames[kShaderSlotCount] = {
    "u_Resolution",
    "u_texelDelta",
    "u_Blur",
    "u_settings",
    "u_settings1",
};

// Replaces the host's shader-select function; its argument is the address of a handle. Render thread.
void OnShaderSelected(void* handleAddress);
void SetupProgramUniforms(ShaderRecordView* record);
void BindSampler(GLuint program, const char* samplerName, GLint unit);
