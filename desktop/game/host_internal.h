// What the game's own files share: its render commands, their handlers, and the functions that its
// image region stores. Nothing here is exported.
#pragma once

#include <cstdint>

// Command numbers of the render queue; the handler table is indexed by them.
enum HostCommand : uint32_t {
    kCommandRenderInit = 1,      // no payload
    kCommandSetAltTarget = 2,    // width, height
    kCommandEndShadowPass = 3,   // no payload
    kCommandDrawScene = 4,       // no payload
    kCommandFlushAltTarget = 5,  // no payload
    kCommandShaderCreate = 6,    // handle
    kCommandShaderSelect = 7,    // handle
    kCommandShaderUniform = 8,   // handle, slot, count, four floats
    kCommandImmediateDraw = 9,   // mode, vertex count, vertices
    kCommandFrameEnd = 10,       // read back (0 or 1)
    kCommandTargetViewport = 29, // x, y, width, height
    kHostCommandCount = 30,
};

// Handlers, run on the queue thread; each advances the read pointer past its payload. The two
// that mods hook (RQ_Command_rqInit, RQ_Command_rqTargetViewport) are in host_symbols.h.
void RQ_Command_rqSetAltRenderTarget(char*& readPointer);
void RQ_Command_rqEndShadowPass(char*& readPointer);
void RQ_Command_rqDrawScene(char*& readPointer);
void RQ_Command_rqFlushAltRenderTarget(char*& readPointer);
void RQ_Command_rqShaderCreate(char*& readPointer);
void RQ_Command_rqShaderSelect(char*& readPointer);
void RQ_Command_rqShaderUniform(char*& readPointer);
void RQ_Command_rqImmediateDraw(char*& readPointer);
void RQ_Command_rqFrameEnd(char*& readPointer);

// Stored in the image region.
void ReportShaderFailure(const char* infoLog);
void SelectCustomShader(void* handleAddress);
void EndShadowPass();
#ifdef GAME_STANDIN_OTHER_BUILD
void SetFrameShader(void* handle);
#endif

// Senders of the frame loop.
void QueueRenderInit();
void QueueSceneDraw();
void QueueFrameEnd(bool readBack);

// Counters for the control API, since start.
uint32_t ViewportSenderRuns();
uint32_t ViewportHandlerRuns();
void ResetViewportCounters();
uint32_t ShaderFailures();
void ResetShaderFailures();
