/*
 * Keeps a byte array standing for the game's image and fills four places in it with function
 * addresses at load, which StoredCallee reads back at the time of a call. The exported table pairs
 * hookable addresses with their slot variables and ends in a null pair.
 */
#include "exports/image_region.h"

#include "exports/host_internal.h"
#include "standin_abi.h"

alignas(4096) unsigned char gameImage[kImageSize];

extern "C" {

HOST_EXPORT uintptr_t __aml_image_base = reinterpret_cast<uintptr_t>(gameImage);

// The texture set-up entry is keyed by an address inside the image, not by a C++ function, because
// that is where an offset lookup lands.
HOST_EXPORT StandInHookSlot __aml_hook_slots[] = {
    {reinterpret_cast<void*>(&RQ_Command_rqTargetViewport), &rqTargetViewportSlot},
    {reinterpret_cast<void*>(&RQRenderTarget::Viewport), &renderTargetViewportSlot},
    {reinterpret_cast<void*>(&emu_SetAltRenderTarget), &setAltRenderTargetSlot},
    {reinterpret_cast<void*>(&RQ_Command_rqInit), &rqInitSlot},
    {reinterpret_cast<void*>(&emu_FlushAltRenderTarget), &flushAltRenderTargetSlot},
    {reinterpret_cast<void*>(&Render2dStuff), &render2dStuffSlot},
    {gameImage + kTextureSetUpFunction, &textureSetUpSlot},
    {nullptr, nullptr},
};

} // extern "C"

namespace {

// No bounds check: offset plus pointer size must fit in kImageSize.
template <class Fn> void StoreCallee(uint32_t offset, Fn callee)
{
    std::memcpy(gameImage + offset, &callee, sizeof callee);
}

// At load, so the words hold the game's own callees before the loader can hook one.
__attribute__((constructor)) void LayOutImage()
{
    StoreCallee(kShaderFailureCallSite, &ReportShaderFailure);
#ifdef GAME_STANDIN_OTHER_BUILD
    StoreCallee(kFrameShaderCallSite, &SetFrameShader);
#else
    StoreCallee(kFrameShaderCallSite, &emu_CustomShaderSet);
#endif
    StoreCallee(kShaderSelectPointer, &SelectCustomShader);
    StoreCallee(kShadowPassPointer, &EndShadowPass);
}

} // namespace
