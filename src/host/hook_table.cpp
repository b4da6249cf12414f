#include "host/hook_table.h"

void* OldRQTargetViewport = nullptr;
void* OldRQRenderTargetViewport = nullptr;
void (*OldSetAltRenderTarget)(int, int) = nullptr;
void (*OldRQInit)(char*&) = nullptr;
void (*OldShaderCompileFailed)(const char*) = nullptr;
void* OldCustomShaderSetCall = nullptr;
void (*OldShaderSelect)(void*) = nullptr;
void (*OldTextureSetup)(uint32_t, uint32_t) = nullptr;
void (*OldReattachDepth)() = nullptr;
void (*OldFlushAltRenderTarget)() = nullptr;
