/*
 * Defines the shared host-symbol record and fills it at set-up.
 */
#include "renderer/render_thread/renderer_host.h"

RendererHostSymbols RendererHost = {};

bool ResolveRendererHost() { return LV_HOST_RESOLVE(Renderer, RendererHost, HostPhase::AtSetUp); }
