// The effect passes the compositor runs, in its order. Each draws over the whole framebuffer and
// leaves texture unit 0 active; their programs must exist. Game thread: they only queue work.
#pragma once

void RenderFxaa();
void RenderDepthOfField();
void RenderBloom(); // needs the host's GetDayNightBalance too
void RenderColorCorrection();
void RenderVignette();
void RenderEmboss();
void RenderTrails();
