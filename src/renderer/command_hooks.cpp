#include "renderer/command_hooks.h"

#include <cstdint>

#include "host/hook_table.h"
#include "host/host_symbols.h"
#include "host/render_channel.h"
#include "host/thread_check.h"
#include "renderer/render_thread/render_commands.h"

void OnRenderTargetViewport(int x, int y, unsigned int width, unsigned int height)
{
    ExpectGameThread(__func__);
    // The host's own sender is never called, so its viewport packet is never queued.
    PushRenderCommand(Viewport, x, y, static_cast<int32_t>(width), static_cast<int32_t>(height), 0);
}

void ReattachDepthHook()
{
    ExpectGameThread(__func__);
    Hooks.oldReattachDepth();
    // Looked up by name here, where it is used (a missing one is logged once); the host sets and
    // clears the value behind the address between frames, so the value is read at every call.
    auto* shadowTarget = static_cast<uint32_t*>(host::FindHostSymbol(HostSymbol::Renderer_shadowTarget));
    if (shadowTarget != nullptr && __atomic_load_n(shadowTarget, __ATOMIC_RELAXED) != 0)
        PushRenderCommand(AttachDepth);
}
