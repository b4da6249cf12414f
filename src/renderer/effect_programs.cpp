// The game-thread half of the effect programs: made once from their shader files, and the
// operations every pass draws with.
#include "renderer/effect_programs.h"

#include "host/hook_table.h"
#include "host/render_channel.h"
#include "host/thread_check.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/shader_files.h"
#include "settings/effect_settings.h"

void OnSetAltRenderTarget(int first, int second)
{
    ExpectGameThread(__func__);
    Hooks.oldSetAltRenderTarget(first, second);
    // The fast path keeps the depth texture while the viewport keeps its size.
    PushRenderCommand(ReadSwitch(MiscFastPath) ? KeepTargets : CreateTargets, first, second, 0, 0, 0);
    if (EffectPrograms.handles.grading != nullptr || EffectPrograms.created.load(std::memory_order_acquire))
        return;
    CreateEffectPrograms();
    EffectPrograms.created.store(true, std::memory_order_release);
}

void CreateEffectPrograms()
{
    for (const ProgramFile& file : kProgramFiles)
        EffectPrograms.handles.*file.handle = CompileEffectShader(file.fileName);
}

void UseEffectProgram(CustomShaderHandle program) { RendererHost.emu_CustomShaderSet(program); }

void ClearEffectProgram() { RendererHost.emu_CustomShaderSet(nullptr); }

void DrawFullscreenQuad()
{
    RendererHost.emu_glBegin(5); // GL_TRIANGLE_STRIP
    RendererHost.SetTargetCoords(true);
    RendererHost.emu_glEnd();
}

void SelectTextureUnit(TextureUnit unit)
{
    PushRenderCommand(ActiveTexture, static_cast<int32_t>(GL_TEXTURE0 + unit));
}
