// What the game's own files share: its render commands, their handlers, and the functions that its
// image region stores. Nothing here is exported.
#pragma once

#include <cstdint>

#include "standin_game.h"

// Command numbers of the render queue; the handler table is indexed by them.
enum HostCommand : uint32_t {
    kCommandRenderInit = 1,      // no payload
    kCommandSetAltTarget = 2,    // width, height
    kCommandEndShadowPass = 3,   // no payload
    kCommandDrawScene = 4,       // frame number, screen width, height
    kCommandFlushAltTarget = 5,  // no payload
    kCommandShaderCreate = 6,    // handle
    kCommandShaderSelect = 7,    // handle
    kCommandShaderUniform = 8,   // handle, slot, count, four floats
    kCommandImmediateDraw = 9,   // mode, vertex count, vertices
    kCommandFrameEnd = 10,       // read back (0 or 1)
    kCommandDraw2d = 11,         // screen size, colour, textured, vertex count, vertices
    kCommandPostFxStore = 12,    // no payload
    kCommandPostFxSet = 13,      // screen width, height
    kCommandPostFxRestore = 14,  // no payload
    kCommandIm2DPrimitive = 15,  // type, vertex count, screen width, height, vertices
    kCommandSetBackdrop = 16,    // owned BackdropImage*, null for the scene
    kCommandShaderReplace = 17,  // ShaderReplacement*, the control API's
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
void RQ_Command_rqSetBackdrop(char*& readPointer);
void RQ_Command_rqPostFxStore(char*& readPointer);
void RQ_Command_rqPostFxSet(char*& readPointer);
void RQ_Command_rqPostFxRestore(char*& readPointer);
void RQ_Command_rqIm2DPrimitive(char*& readPointer);
void RQ_Command_rqDraw2d(char*& readPointer);

// Stored in the image region.
void ReportShaderFailure(const char* infoLog);
void SelectCustomShader(void* handleAddress);
void RQ_Command_rqShaderReplace(char*& readPointer);
void EndShadowPass();
#ifdef GAME_STANDIN_OTHER_BUILD
void SetFrameShader(void* handle);
#endif

// The screen's render target, which backTarget holds from the start.
class RQRenderTarget;
extern RQRenderTarget backBufferTarget;
// At the alternative target's flush, once per swap while there is a back target: marks the back
// buffer used and draws the game's own speed effect.
void RunPostEffectsAtFlush();

// Senders of the frame loop.
void QueueRenderInit();
struct SceneCamera;
void QueueSceneDraw(uint32_t frame, const SceneCamera& camera);
void QueueFrameEnd(bool readBack);
// The queue takes the image and frees it once drawn into textures; null goes back to the scene.
struct BackdropImage;
void QueueBackdrop(BackdropImage* image);

// Counters for the control API, since start.
uint32_t ViewportSenderRuns();
uint32_t ViewportHandlerRuns();
void ResetViewportCounters();
uint32_t ShaderFailures();
void ResetShaderFailures();
// Written on the queue thread as textures are set up; read while the queue is idle.
int TextureRecordCount();
const GameStandInTexture* TextureRecordAt(int index);
void ResetTextureRecords();
