// The game's image region: FindLibraryBase reports its start, so the mod's fixed offsets land in
// it. Its call sites and code pointers are stored callee words that the game's code calls through;
// the loader swaps them to hook.
#pragma once

#include <cstdint>
#include <cstring>

#include "exports/host_symbols.h"

#ifdef GAME_STANDIN_SMALL_IMAGE
// A smaller build of the game, whose whole image ends before the offsets the mod knows: its own
// call sites and code pointers lie at those offsets taken within its image.
inline constexpr uint32_t kImageSize = 0x10000;
#else
inline constexpr uint32_t kImageSize = 0x680000;
#endif
constexpr uint32_t ImageOffset(uint32_t offset) { return (offset + kBuildShift) % kImageSize; }
// Call site in the shader compilation, reached when a compile or link fails: callee(infoLog).
inline constexpr uint32_t kShaderFailureCallSite = ImageOffset(0x1CC760);
// Call site in the frame, after the scene, before the flush to the screen: callee(handle), which is
// emu_CustomShaderSet (another function in the other build).
inline constexpr uint32_t kFrameShaderCallSite = ImageOffset(0x1BC5DA);
// Code pointer to the shader-select function: fn(address of a custom shader handle).
inline constexpr uint32_t kShaderSelectPointer = ImageOffset(0x67632C);
// Start of the texture set-up function (texture target, filter), reached through its hook slot.
inline constexpr uint32_t kTextureSetUpFunction = ImageOffset(0x195C30);
// Code pointer to the shadow pass's end, called each frame right after emu_SetAltRenderTarget.
inline constexpr uint32_t kShadowPassPointer = ImageOffset(0x66F758);

extern unsigned char gameImage[kImageSize];

// The callee stored at `offset`; words may be unaligned (0x1BC5DA is), hence memcpy.
template <class Fn> Fn StoredCallee(uint32_t offset)
{
    Fn callee;
    std::memcpy(&callee, gameImage + offset, sizeof callee);
    return callee;
}

// The hook slots of the game's hookable functions.
extern void* rqTargetViewportSlot;
extern void* renderTargetViewportSlot;
extern void* setAltRenderTargetSlot;
extern void* rqInitSlot;
extern void* flushAltRenderTargetSlot;
extern void* render2dStuffSlot;
extern void* textureSetUpSlot;

// The function at kTextureSetUpFunction, called through its slot on the queue thread for every
// texture the game sets up; it leaves the texture bound.
void SetUpTexture(uint32_t target, int32_t filter);
