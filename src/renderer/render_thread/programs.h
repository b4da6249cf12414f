// The effect programs as the two threads share them: the game thread makes them from their shader
// files and draws with them, the render thread gives each its sampler units and uniform locations
// at its first use. The one home of the texture units, the sampler names and the uniform slots.
#pragma once

#include <atomic>
#include <cstdint>
#include <unordered_set>

#include "host/host_layout.h"
#include "modframe/gles.h"

// In creation order. A handle stays null when its shader file could not be used.
struct EffectProgramHandles {
    CustomShaderHandle grading;
    CustomShaderHandle fxaa;
    CustomShaderHandle colorCorrection;
    CustomShaderHandle vignette;
    CustomShaderHandle bloom;
    CustomShaderHandle bloomBlur;
    CustomShaderHandle bloomDarken;
    CustomShaderHandle dof;
    CustomShaderHandle dofBlur;
    CustomShaderHandle emboss;
    CustomShaderHandle trails;
};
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
};
extern EffectProgramState EffectPrograms;

// Each program and its shader file, in creation order: the host names the programs in that order.
struct ProgramFile {
    CustomShaderHandle EffectProgramHandles::*handle;
    const char* fileName;
};
inline constexpr ProgramFile kProgramFiles[] = {
    {&EffectProgramHandles::grading, "grading.glsl"},
    {&EffectProgramHandles::fxaa, "fxaa.glsl"},
    {&EffectProgramHandles::colorCorrection, "colorCorrection.glsl"},
    {&EffectProgramHandles::vignette, "vignette.glsl"},
    {&EffectProgramHandles::bloom, "bloom.glsl"},
    {&EffectProgramHandles::bloomBlur, "bloom_blur.glsl"},
    {&EffectProgramHandles::bloomDarken, "bloom_darken.glsl"},
    {&EffectProgramHandles::dof, "DOF.glsl"},
    {&EffectProgramHandles::dofBlur, "DOF_blur.glsl"},
    {&EffectProgramHandles::emboss, "emboss.glsl"},
    {&EffectProgramHandles::trails, "trails.glsl"},
};

// The fast path's combined program, null until made; published to the render thread, which sets
// it up at its first selection like the others.
extern std::atomic<CustomShaderHandle> CombinedProgram;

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

// Replaces the host's shader-select function; its argument is the address of a handle. Render thread.
void OnShaderSelected(void* handleAddress);
void SetupProgramUniforms(ShaderRecordView* record);
void BindSampler(GLuint program, const char* samplerName, GLint unit);
