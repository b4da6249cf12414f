// The game's immediate-mode post effects, recorded for tests until they draw.
#include "call_log.h"
#include "host_symbols.h"

// Saves no render state: just the call's name goes to the log.
void CPostEffects::ImmediateModeRenderStatesStore()
{
    RecordCall("CPostEffects::ImmediateModeRenderStatesStore", {});
}

void CPostEffects::ImmediateModeRenderStatesSet()
{
    RecordCall("CPostEffects::ImmediateModeRenderStatesSet", {});
}

void CPostEffects::ImmediateModeRenderStatesReStore()
{
    RecordCall("CPostEffects::ImmediateModeRenderStatesReStore", {});
}

// Draws nothing; the log gets the primitive type and vertex count as floats, while the vertices
// themselves are left out.
void RwIm2DRenderPrimitive_BUGFIX(RwPrimitiveType type, RwOpenGLVertex* vertices, int count)
{
    (void)vertices;
    RecordCall("RwIm2DRenderPrimitive_BUGFIX", {static_cast<float>(type), static_cast<float>(count)});
}
