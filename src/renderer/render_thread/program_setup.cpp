// The render-thread half of the effect programs: their first selection gives each its sampler
// units and uniform locations.
#include "renderer/render_thread/programs.h"

#include "host/hook_table.h"
#include "host/thread_check.h"
#include "renderer/render_thread/program_checks.h"

EffectProgramState EffectPrograms = {{}, {false}, {-1, -1}, nullptr, {}};
std::atomic<CustomShaderHandle> LatePrograms[kMaxLatePrograms];

#define LV_PROGRAM_HANDLE_OF(handle, file, effect, when) &EffectProgramHandles::handle,
CustomShaderHandle EffectProgramHandles::*const ProgramHandleOf[kProgramCount] = {
    LV_EFFECT_PROGRAMS(LV_PROGRAM_HANDLE_OF)};
#undef LV_PROGRAM_HANDLE_OF

namespace {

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

// The host names the programs in creation order; a missing program narrows the range to the rest.
// It names each when its render thread runs the create command, which may come after a select
// that already sees the flag: the range waits until the first and the last program hold names.
void FindProgramIdRange()
{
    CustomShaderHandle first = nullptr;
    CustomShaderHandle last = nullptr;
    for (int program = 0; program < kProgramCount; ++program) {
        // A program made at first use is the game thread's until published as a late one.
        if (!ProgramRows[program].atStart) continue;
        const CustomShaderHandle handle = EffectPrograms.handles.*ProgramHandleOf[program];
        if (handle == nullptr) continue;
        if (first == nullptr) first = handle;
        last = handle;
    }
    if (first == nullptr || ShaderRecordOf(first)->program <= 0 || ShaderRecordOf(last)->program <= 0) return;
    ProgramNameRange& range = EffectPrograms.idRange;
    for (int program = 0; program < kProgramCount; ++program) {
        // A program made at first use is the game thread's until published as a late one.
        if (!ProgramRows[program].atStart) continue;
        const CustomShaderHandle handle = EffectPrograms.handles.*ProgramHandleOf[program];
        if (handle == nullptr) continue;
        const int32_t id = ShaderRecordOf(handle)->program;
        if (range.lower == -1 || id < range.lower) range.lower = id;
        if (range.upper == -1 || id > range.upper) range.upper = id;
    }
}

} // namespace

bool IsLateProgram(CustomShaderHandle program)
{
    for (const std::atomic<CustomShaderHandle>& late : LatePrograms) {
        const CustomShaderHandle made = late.load(std::memory_order_acquire);
        if (made == nullptr) return false;
        if (made == program) return true;
    }
    return false;
}

void OnShaderSelected(void* handleAddress)
{
    ExpectRenderThread(__func__);
    const CustomShaderHandle handle = *static_cast<CustomShaderHandle*>(handleAddress);
    ShaderRecordView* record = ShaderRecordOf(handle);
    const int32_t id = record->program;
    if (EffectPrograms.configured == nullptr) EffectPrograms.configured = new std::unordered_set<int32_t>();
    if (EffectPrograms.idRange.lower == -1 && EffectPrograms.created.load(std::memory_order_acquire))
        FindProgramIdRange();

    const bool ours =
        (id >= EffectPrograms.idRange.lower && id <= EffectPrograms.idRange.upper) || IsLateProgram(handle);
    if (!ours || !EffectPrograms.configured->insert(id).second) {
        Hooks.oldShaderSelect(handleAddress);
        return;
    }
    // The host makes the program current, and the sampler units go to the current program.
    Hooks.oldShaderSelect(handleAddress);
    SetupProgramUniforms(record);
    if (IsCheckedProgram(handle)) BindSampler(static_cast<GLuint>(id), kKeptLayerSampler, KeptLayerUnit);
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
