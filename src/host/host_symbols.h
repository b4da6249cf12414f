// The host addresses the mod keeps: each resolved once by name during set-up and only read
// afterwards. Functions are called with their readable signatures; variables are read through
// their address at every use, never copied. A null entry is a symbol the host did not export.
#pragma once

#include <cstdint>

#include "host/host_layout.h"

namespace host {

// The render-thread command channel.
extern void (*OS_MutexRelease)(void* mutex);
extern void (*OS_MutexObtain)(void* mutex);
extern void (*RenderQueue_Process)(void* queue);
extern void (*RenderQueue_Flush)(void* queue);
extern uint32_t* renderQueue; // holds the address of the RenderQueue object

// The renderer.
extern RsGlobalView* RsGlobal;
extern CameraView* TheCamera;
extern uint8_t* CCutsceneMgr_ms_running;
extern uint32_t* CTimer_m_snTimeInMilliseconds;
extern void* (*FindPlayerVehicle)(int player, bool remote);
extern float* (*FindPlayerSpeed)(int player);
extern void (*RwIm2DRenderPrimitive_BUGFIX)(int primitiveType, void* vertices, int count);
extern void (*emu_CustomShaderSet)(CustomShaderHandle handle);
extern CustomShaderHandle (*emu_CustomShaderCreate)(const char* fragmentText, const char* vertexText);
extern void (*emu_CustomShaderUniform)(
    CustomShaderHandle handle, unsigned int slot, int count, float* values);
extern void (*emu_glBegin)(unsigned int mode);
extern void (*emu_glEnd)();
extern void (*SetTargetCoords)(bool wholeTarget);
extern float (*GetDayNightBalance)();

// Looks up one host symbol through the loader; a missing one is logged by name.
void* FindHostSymbol(const char* name);

// Looks up `name` into `out`; false (logged) when the host does not export it.
template <typename T> bool Resolve(T& out, const char* name)
{
    out = reinterpret_cast<T>(FindHostSymbol(name));
    return out != nullptr;
}

// The screen size, read from `RsGlobal` at each use.
inline int32_t ScreenWidth() { return __atomic_load_n(&RsGlobal->width, __ATOMIC_RELAXED); }
inline int32_t ScreenHeight() { return __atomic_load_n(&RsGlobal->height, __ATOMIC_RELAXED); }

} // namespace host
