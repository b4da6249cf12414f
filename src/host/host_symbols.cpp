/*
 * Defines the pointers through which the mod reaches host functions and variables, all null at
 * start. Set-up fills each by passing its exported name through Resolve to the lookup below, which
 * asks the loader.
 */
#include "host/host_symbols.h"

#include "modframe/aml.h"
#include "modframe/log_texts.h"
#include "modframe/modinfo.h"

namespace host {

void (*OS_MutexRelease)(void*) = nullptr;
void (*OS_MutexObtain)(void*) = nullptr;
void (*RenderQueue_Process)(void*) = nullptr;
void (*RenderQueue_Flush)(void*) = nullptr;
uint32_t* renderQueue = nullptr;

RsGlobalView* RsGlobal = nullptr;
CameraView* TheCamera = nullptr;
uint8_t* CCutsceneMgr_ms_running = nullptr;
uint32_t* CTimer_m_snTimeInMilliseconds = nullptr;
void* (*FindPlayerVehicle)(int, bool) = nullptr;
float* (*FindPlayerSpeed)(int) = nullptr;
void (*RwIm2DRenderPrimitive_BUGFIX)(int, void*, int) = nullptr;
void (*emu_CustomShaderSet)(void*) = nullptr;
void* (*emu_CustomShaderCreate)(const char*, const char*) = nullptr;
void (*emu_CustomShaderUniform)(void*, unsigned int, int, float*) = nullptr;
void (*emu_glBegin)(unsigned int) = nullptr;
void (*emu_glEnd)() = nullptr;
void (*SetTargetCoords)(bool) = nullptr;
float (*GetDayNightBalance)() = nullptr;

void* FindHostSymbol(const char* name)
{
    // With no loader the result is null as well, so that case is logged and returned just like a
    // name the host does not export.
    void* address = aml != nullptr ? aml->FindSymbol(hGame, name) : nullptr;
    if (address == nullptr) logline::HostSymbolNotFound(name);
    return address;
}

} // namespace host
