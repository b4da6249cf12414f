// The game thread's side of the effect programs: they are made at the host's first
// emu_SetAltRenderTarget (or at first use), and the passes draw with the operations below.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "host/host_layout.h"
#include "renderer/render_thread/programs.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_table.h"

// Replaces emu_SetAltRenderTarget. Game thread.
void OnSetAltRenderTarget(int first, int second);
void CreateEffectPrograms();
// The handle of the effect's first program in the table (a per-pixel effect has only one).
CustomShaderHandle ProgramOf(EffectId effect);
// Publishes a program made after the others for the render thread; a null program is not kept.
void LateProgramMade(CustomShaderHandle program);
// True when every program of the effect exists; a program made at first use is made here, once.
// Game thread.
bool EffectProgramsExist(EffectId effect);

// The fast path's program made from `file` cannot be had: the effects run as designed from now
// on, and the log says so.
void LeaveFastPathOut(const char* file);

// A program the mod puts together after start-up, for the fast path only, drawn with once the
// render thread has checked in place `place` of CheckedPrograms that it compiled and linked: made
// the first time it is asked for (`tried` notes that), from the stage texts `assemble` gives
// (false: they cannot be had), `file` naming it in the log. Null until it is checked usable; one
// that cannot be made or is broken leaves the fast path out, logged once. Game thread.
using StageAssembly = std::function<bool(std::string& vertex, std::string& fragment)>;
CustomShaderHandle CheckedLateProgram(
    bool& tried, int place, const char* file, const StageAssembly& assemble);
// A program made and checked elsewhere (the bench builds its own) used in that place from now on;
// null forgets it, so that it is made again when next asked for.
void SetCheckedLateProgram(bool& tried, int place, CustomShaderHandle program);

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
    RendererHost.emu_CustomShaderUniform(program, slot, N, copy);
}
