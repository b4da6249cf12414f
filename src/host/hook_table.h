// The host's old code of every hook placed in host code: the trampoline of HookFunction, the old
// pointer of HookPointer, the old callee of HookCallSite. Numbers are the order of installation.
#pragma once

#include <cstdint>

struct HookTable {
    void* oldRQTargetViewport;                   // 1, never called: the mod owns command 29
    void* oldRQRenderTargetViewport;             // 2, never called
    void (*oldSetAltRenderTarget)(int, int);     // 3, called first
    void (*oldRQInit)(char*&);                   // 4, called last
    void (*oldShaderCompileFailed)(const char*); // 5, called last
    void* oldCustomShaderSetCall;                // 6, never called: the replacement calls the host itself
    void (*oldShaderSelect)(void*);              // 7, always called
    void (*oldTextureSetup)(uint32_t, uint32_t); // 8, called first
    void (*oldReattachDepth)();                  // 9, called first
    void (*oldFlushAltRenderTarget)();           // 10, called last
                                                 // 11: the menu keeps its own (hostRender2dStuff)
};
extern HookTable Hooks;
