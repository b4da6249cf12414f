#include "renderer/effect_programs.h"

#include "host/hook_table.h"
#include "host/render_channel.h"
#include "renderer/fast_path.h"
#include "renderer/shader_files.h"
#include "settings/effect_settings.h"

EffectProgramHandles EffectPrograms = {};
std::atomic<bool> ProgramsCreated{false};
ProgramNameRange ProgramIdRange = {-1, -1};
std::unordered_set<int32_t>* ConfiguredPrograms = nullptr;

namespace {

struct ProgramFile {
    CustomShaderHandle EffectProgramHandles::*handle;
    const char* fileName;
};
const ProgramFile kProgramFiles[] = {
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

struct Sampler {
    const char* name;
    TextureUnit unit;
};
const Sampler kSamplers[] = {
    {"Diffuse", DiffuseUnit},
    {"BlurTexture", BlurTextureUnit},
    {"DepthTexture", DepthTextureUnit},
    {"PrevFrameTexture", PrevFrameTextureUnit},
};

// Indexed by UniformSlot.
const char* const kUniformNames[kShaderSlotCount] = {
    "u_Resolution",
    "u_texelDelta",
    "u_Blur",
    "u_settings",
    "u_settings1",
};

// The host names the programs in creation order; a missing program narrows the range to the rest.
// It names each when its render thread runs the create command, which may come after a select
// that already sees the flag: the range waits until the first and the last program hold names.
void FindProgramIdRange()
{
    CustomShaderHandle first = nullptr;
    CustomShaderHandle last = nullptr;
    for (const ProgramFile& file : kProgramFiles) {
        const CustomShaderHandle handle = EffectPrograms.*file.handle;
        if (handle == nullptr) continue;
        if (first == nullptr) first = handle;
        last = handle;
    }
    if (first == nullptr || ShaderRecordOf(first)->program <= 0 || ShaderRecordOf(last)->program <= 0) return;
    for (const ProgramFile& file : kProgramFiles) {
        const CustomShaderHandle handle = EffectPrograms.*file.handle;
        if (handle == nullptr) continue;
        const int32_t id = ShaderRecordOf(handle)->program;
        if (ProgramIdRange.lower == -1 || id < ProgramIdRange.lower) ProgramIdRange.lower = id;
        if (ProgramIdRange.upper == -1 || id > ProgramIdRange.upper) ProgramIdRange.upper = id;
    }
}

} // namespace

void OnSetAltRenderTarget(int a, int b)
{
    OldSetAltRenderTarget(a, b);
    // The fast path keeps the depth texture while the viewport keeps its size.
    PushRenderCommand(ReadSwitch(MiscFastPath) ? KeepTargets : CreateTargets, a, b, 0, 0, 0);
    if (EffectPrograms.grading != nullptr || ProgramsCreated.load(std::memory_order_acquire)) return;
    CreateEffectPrograms();
    ProgramsCreated.store(true, std::memory_order_release);
}

void CreateEffectPrograms()
{
    for (const ProgramFile& file : kProgramFiles)
        EffectPrograms.*file.handle = CompileEffectShader(file.fileName);
}

void OnShaderSelected(void* handleAddress)
{
    const CustomShaderHandle handle = *static_cast<CustomShaderHandle*>(handleAddress);
    ShaderRecordView* record = ShaderRecordOf(handle);
    const int32_t id = record->program;
    if (ConfiguredPrograms == nullptr) ConfiguredPrograms = new std::unordered_set<int32_t>();
    if (ProgramIdRange.lower == -1 && ProgramsCreated.load(std::memory_order_acquire)) FindProgramIdRange();

    // The fast path's program is made later than the others, so its name lies above the range.
    const bool ours = (id >= ProgramIdRange.lower && id <= ProgramIdRange.upper) ||
        handle == CombinedProgram.load(std::memory_order_acquire);
    if (!ours || !ConfiguredPrograms->insert(id).second) {
        OldShaderSelect(handleAddress);
        return;
    }
    // The host makes the program current, and the sampler units go to the current program.
    OldShaderSelect(handleAddress);
    SetupProgramUniforms(record);
}

void SetupProgramUniforms(ShaderRecordView* record)
{
    const GLuint program = static_cast<GLuint>(record->program);
    for (const Sampler& sampler : kSamplers)
        BindSampler(program, sampler.name, static_cast<GLint>(sampler.unit));
    for (int slot = 0; slot < kShaderSlotCount; ++slot)
        record->slots[slot].location = glGetUniformLocation(program, kUniformNames[slot]);
}

void BindSampler(GLuint program, const char* samplerName, GLint unit)
{
    const GLint location = glGetUniformLocation(program, samplerName);
    if (location != -1) glUniform1i(location, unit);
}

void UseEffectProgram(CustomShaderHandle program) { host::emu_CustomShaderSet(program); }

void ClearEffectProgram() { host::emu_CustomShaderSet(nullptr); }

void DrawFullscreenQuad()
{
    host::emu_glBegin(5); // GL_TRIANGLE_STRIP
    host::SetTargetCoords(true);
    host::emu_glEnd();
}

void SelectTextureUnit(TextureUnit unit)
{
    PushRenderCommand(ActiveTexture, static_cast<int32_t>(GL_TEXTURE0 + unit));
}
