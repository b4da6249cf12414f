// The one home of the host library's record layouts and fixed offsets, as the 32-bit ARM build
// of "libGTASA.so" lays them out: a stored address is a 32-bit word. The fixed offsets and the
// render-queue fields belong to exactly one build of the host library.
#pragma once

#include <cstddef>
#include <cstdint>

// Byte offsets from the host library's base address `pGame`.
inline constexpr uint32_t kShaderCompileFailedCall = 0x1CC760; // call in the host's shader compilation
inline constexpr uint32_t kCustomShaderSetCall = 0x1BC5DA;     // call of emu_CustomShaderSet in the frame
inline constexpr uint32_t kShaderSelectPointer = 0x67632C;     // stored pointer to the shader-select function
inline constexpr uint32_t kTextureSetupFunction = 0x195C30;    // start of the texture set-up function
inline constexpr uint32_t kReattachDepthPointer = 0x66F758;    // stored pointer run without arguments

// `RsGlobal`: the screen size, read at every use.
struct RsGlobalView {
    uint32_t unused;
    int32_t width;
    int32_t height;
};
static_assert(offsetof(RsGlobalView, width) == 4);
static_assert(offsetof(RsGlobalView, height) == 8);

// The host's `RenderQueue` object, as far as a push uses it.
struct RenderQueueView {
    uint8_t unknown0[0x258];
    uint8_t hasRenderThread;  // 0: the pusher runs the queue itself
    uint8_t commitWithMutex;  // non-zero: the commit step holds the queue's mutex
    uint8_t unknown25A[2];
    uint32_t mutex;           // handle for OS_MutexObtain and OS_MutexRelease
    uint32_t unknown260;
    uint32_t limit;           // address: flush once fewer than 1024 bytes separate it from `position`
    uint32_t unknown268[2];
    uint32_t position;        // address: the atomic word of the commit step
    uint32_t cursor;          // address: where the next packet goes
    uint32_t lastCommand;     // number of the command written last
};
static_assert(offsetof(RenderQueueView, hasRenderThread) == 0x258);
static_assert(offsetof(RenderQueueView, commitWithMutex) == 0x259);
static_assert(offsetof(RenderQueueView, mutex) == 0x25C);
static_assert(offsetof(RenderQueueView, limit) == 0x264);
static_assert(offsetof(RenderQueueView, position) == 0x270);
static_assert(offsetof(RenderQueueView, cursor) == 0x274);
static_assert(offsetof(RenderQueueView, lastCommand) == 0x278);

// The host's command number whose handler and sender the mod replaces.
inline constexpr uint32_t kModCommandNumber = 29;
inline constexpr uint32_t kFlushMargin = 1024;

// The host's shader record, reached through the first word of a custom shader handle.
struct ShaderSlotView {
    int32_t unknown0;
    int32_t location; // GL uniform location used by emu_CustomShaderUniform
    uint8_t unknown8[20];
};
inline constexpr int kShaderSlotCount = 5;
struct ShaderRecordView {
    ShaderSlotView slots[kShaderSlotCount];
    uint8_t unknown140[860];
    int32_t program; // GL program name
};
static_assert(sizeof(ShaderSlotView) == 28);
static_assert(offsetof(ShaderRecordView, slots[1].location) == 32);
static_assert(offsetof(ShaderRecordView, program) == 1000);

// Host words are reached through 32-bit stored addresses.
template <typename T> inline T* HostPointer(uint32_t address)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}
