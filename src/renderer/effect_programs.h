// The game thread's side of the effect programs: they are made at the host's first
// emu_SetAltRenderTarget, and the passes draw with the operations below.
#pragma once

#include <algorithm>

#include "host/host_layout.h"
#include "renderer/render_thread/programs.h"
#include "renderer/render_thread/renderer_host.h"

// Replaces emu_SetAltRenderTarget. Game thread.
void OnSetAltRenderTarget(int first, int second);
void CreateEffectPrograms();

// Pass operations, game thread: the host queues their GL work for the render thread.
void UseEffectProgram(CustomShaderHandle program);
// Back to the host's own shading.
void ClearEffectProgram();
void DrawFullscreenQuad();
// Queues the unit's activation; later BindTexture commands bind there.
void SelectTextureUnit(TextureUnit unit);

// One float vector of one to four components. The host reads the values during the call only.
template <int N> void SetEffectUniform(CustomShaderHandle program, UniformSlot slot, const float (&values)[N])
{
    static_assert(N >= 1 && N <= 4, "a uniform has one to four components");
    float copy[N];
    std::copy(values, values + N, copy);
    RendererHost.emu_CustomShaderUniform(program, slot, N, copy);
}
