// The game-thread half of the effect programs: made once from their shader files, and the
// operations every pass draws with.
#include "renderer/effect_programs.h"

#include <cstring>

#include "host/hook_table.h"
#include "host/render_channel.h"
#include "host/thread_check.h"
#include "modframe/log_texts.h"
#include "renderer/render_thread/fast_targets.h"
#include "renderer/render_thread/program_checks.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/shader_files.h"
#include "settings/effect_settings.h"

namespace {

// Index of the next free entry in LatePrograms. It only grows, so entries are never reused, and it
// can be a plain int because one thread alone touches it.
int latePrograms = 0; // game thread

} // namespace

void LateProgramMade(CustomShaderHandle program)
{
    // A program already listed takes no second entry, and once kMaxLatePrograms entries are filled
    // a further one is dropped without a log line.
    if (program == nullptr || IsLateProgram(program) || latePrograms == kMaxLatePrograms) return;
    LatePrograms[latePrograms++].store(program, std::memory_order_release);
}

void LeaveFastPathOut(const char* file)
{
    FastPathFailed.store(true, std::memory_order_release);
    logline::FastPathProgramMissing(file);
}

// Spans several frames: the first call makes the program and queues its check, later calls return
// null until the render thread has stored a result, and from Usable on they return the handle.
CustomShaderHandle CheckedLateProgram(bool& tried, int place, const char* file, const StageAssembly& assemble)
{
    CheckedProgram& checked = CheckedPrograms[place];
    if (!tried) {
        // Set before the attempt, so that a failed one is not repeated on every frame.
        tried = true;
        logline::Compiling(file);
        std::string vertex, fragment;
        // The host keeps both texts for the life of the process.
        const CustomShaderHandle program = assemble(vertex, fragment)
            ? RendererHost.emu_CustomShaderCreate(strdup(fragment.c_str()), strdup(vertex.c_str()))
            : nullptr;
        if (program == nullptr) {
            LeaveFastPathOut(file);
            return nullptr;
        }
        // Stored before the check is queued, so that the handle is in its place when CheckProgram
        // runs.
        checked.program.store(program, std::memory_order_release);
        LateProgramMade(program);
        // After the host's own command that compiles it.
        PushRenderCommand(CheckProgram, place);
        return nullptr;
    }
    const int32_t check = checked.check.load(std::memory_order_acquire);
    // Broken is found again on each later call; the flag test keeps the log to one line.
    if (check == Broken && !FastPathFailed.load(std::memory_order_relaxed)) LeaveFastPathOut(file);
    return check == Usable ? checked.program.load(std::memory_order_relaxed) : nullptr;
}

void SetCheckedLateProgram(bool& tried, int place, CustomShaderHandle program)
{
    // With null all three go back to their first state; with a program, tried and Usable together
    // skip both the making and the check.
    tried = program != nullptr;
    CheckedPrograms[place].program.store(program);
    CheckedPrograms[place].check.store(program != nullptr ? Usable : Unchecked);
    LateProgramMade(program);
}

void OnSetAltRenderTarget(int first, int second)
{
    ExpectGameThread(__func__);
    Hooks.oldSetAltRenderTarget(first, second);
    // The fast path keeps the depth texture while the viewport keeps its size.
    PushRenderCommand(ReadSwitch(MiscFastPath) ? KeepTargets : CreateTargets, first, second, 0, 0, 0);
    // The flag covers a grading program that failed to compile: its handle stays null, and without
    // the flag every call would compile the whole set again.
    if (EffectPrograms.handles.grading != nullptr || EffectPrograms.created.load(std::memory_order_acquire))
        return;
    CreateEffectPrograms();
    EffectPrograms.created.store(true, std::memory_order_release);
}

void CreateEffectPrograms()
{
    for (int program = 0; program < kProgramCount; ++program) {
        if (ProgramRows[program].atStart)
            EffectPrograms.handles.*ProgramHandleOf[program] = CompileEffectShader(ProgramRows[program].file);
    }
}

CustomShaderHandle ProgramOf(EffectId effect)
{
    for (int program = 0; program < kProgramCount; ++program) {
        if (ProgramRows[program].effect == effect) return EffectPrograms.handles.*ProgramHandleOf[program];
    }
    return nullptr;
}

bool EffectProgramsExist(EffectId effect)
{
    bool exist = true;
    for (int program = 0; program < kProgramCount; ++program) {
        const ProgramRow& row = ProgramRows[program];
        if (row.effect != effect) continue;
        CustomShaderHandle& handle = EffectPrograms.handles.*ProgramHandleOf[program];
        // Tried once per program, not per effect: a file that failed leaves its handle null and
        // the effect out, with no new compile each frame.
        if (handle == nullptr && !row.atStart && !EffectPrograms.lateTried[program]) {
            EffectPrograms.lateTried[program] = true;
            handle = CompileEffectShader(row.file);
            LateProgramMade(handle);
        }
        // No early exit, so one call makes all the late programs of the effect even after one has
        // failed.
        exist = exist && handle != nullptr;
    }
    return exist;
}

void UseEffectProgram(CustomShaderHandle program) { RendererHost.emu_CustomShaderSet(program); }

void ClearEffectProgram() { RendererHost.emu_CustomShaderSet(nullptr); }

void DrawFullscreenQuad()
{
    RendererHost.emu_glBegin(5); // GL_TRIANGLE_STRIP
    RendererHost.SetTargetCoords(true);
    RendererHost.emu_glEnd();
}

void SetProgramUniforms(CustomShaderHandle program, const ProgramUniforms& uniforms)
{
    for (int uniform = 0; uniform < uniforms.count; ++uniform) {
        UniformValue value = uniforms.uniforms[uniform];
        RendererHost.emu_CustomShaderUniform(program, value.slot, value.count, value.values);
    }
}

// The choice stays in force for later binds, so passes go back to DiffuseUnit once their extra
// textures are bound. Unit 10 gives GL_TEXTURE0 + 10, which is GL_TEXTURE10.
void SelectTextureUnit(TextureUnit unit)
{
    PushRenderCommand(ActiveTexture, static_cast<int32_t>(GL_TEXTURE0 + unit));
}
