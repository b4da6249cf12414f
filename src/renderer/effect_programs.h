// The effect programs: made once from their shader files, given their sampler units and
// uniform locations at first use, and the operations every pass draws with. The one home of the
// texture units, the sampler names and the uniform slots.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unordered_set>

#include "host/host_layout.h"
#include "host/host_symbols.h"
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

// Where each sampler reads from.
enum TextureUnit : uint32_t {
    DiffuseUnit = 0,
    BlurTextureUnit = 10,
    DepthTextureUnit = 11,
    PrevFrameTextureUnit = 12,
};

// The shader record's slots that emu_CustomShaderUniform sets.
enum UniformSlot : uint32_t {
    ResolutionSlot = 0,
    TexelDeltaSlot = 1,
    BlurSlot = 2,
    SettingsSlot = 3,
    Settings1Slot = 4,
};

// Replaces emu_SetAltRenderTarget. Game thread.
void OnSetAltRenderTarget(int a, int b);
void CreateEffectPrograms();
// The handle of the effect's first program in the table (a per-pixel effect has only one).
CustomShaderHandle ProgramOf(EffectId effect);
// Programs made after the others, at first use or by the fast path: the host names them above
// the range of the others. Published for the render thread, which sets each up at its first
// selection as it does the others.
inline constexpr int kMaxLatePrograms = 48;
void LateProgramMade(CustomShaderHandle program); // game thread; a null program is not kept
bool IsLateProgram(CustomShaderHandle program);   // render thread
// True when every program of the effect exists; a program made at first use is made here, once.
// Game thread.
bool EffectProgramsExist(EffectId effect);

// Replaces the host's shader-select function; its argument is the address of a handle. Render thread.
void OnShaderSelected(void* handleAddress);
void SetupProgramUniforms(ShaderRecordView* record);
void BindSampler(GLuint program, const char* samplerName, GLint unit);

// Pass operations, game thread: the host queues their GL work for the render thread.
void UseEffectProgram(CustomShaderHandle program);
// Back to the host's own shading.
void ClearEffectProgram();
void DrawFullscreenQuad();
// Queues the unit's activation; later BindTexture commands bind there.
void SelectTextureUnit(TextureUnit unit);

// The uniforms a program is given, in the order they are set: each a slot and one to four floats.
struct UniformValue {
    UniformSlot slot;
    int count;
    float values[4];
};
struct ProgramUniforms {
    int count;
    UniformValue uniforms[kShaderSlotCount];
};
void SetProgramUniforms(CustomShaderHandle program, const ProgramUniforms& uniforms);

// One float vector of one to four components. The host reads the values during the call only.
template <int N> void SetEffectUniform(CustomShaderHandle program, UniformSlot slot, const float (&values)[N])
{
    static_assert(N >= 1 && N <= 4, "a uniform has one to four components");
    float copy[N];
    std::copy(values, values + N, copy);
    host::emu_CustomShaderUniform(program, slot, N, copy);
}
