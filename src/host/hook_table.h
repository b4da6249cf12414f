// One global per hook placed in host code, receiving the host's old code: the trampoline of
// HookFunction, the old pointer of HookPointer, the old callee of HookCallSite. Numbers are the
// order of installation.
#pragma once

#include <cstdint>

extern void* OldRQTargetViewport;                   // 1, never called: the mod owns command 29
extern void* OldRQRenderTargetViewport;             // 2, never called
extern void (*OldSetAltRenderTarget)(int, int);     // 3, called first
extern void (*OldRQInit)(char*&);                   // 4, called last
extern void (*OldShaderCompileFailed)(const char*); // 5, called last
extern void* OldCustomShaderSetCall;                // 6, never called: the replacement calls the host itself
extern void (*OldShaderSelect)(void*);              // 7, always called
extern void (*OldTextureSetup)(uint32_t, uint32_t); // 8, called first
extern void (*OldReattachDepth)();                  // 9, called first
extern void (*OldFlushAltRenderTarget)();           // 10, called last
                                                    // 11: the menu keeps its own (hostRender2dStuff)
