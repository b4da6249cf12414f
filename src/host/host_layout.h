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
    uint8_t hasRenderThread; // 0: the pusher runs the queue itself
    uint8_t commitWithMutex; // non-zero: the commit step holds the queue's mutex
    uint8_t unknown25A[2];
    uint32_t mutex; // handle for OS_MutexObtain and OS_MutexRelease
    uint32_t unknown260;
    uint32_t limit; // address: flush once fewer than 1024 bytes separate it from `position`
    uint32_t unknown268[2];
    uint32_t position;    // address: the atomic word of the commit step
    uint32_t cursor;      // address: where the next packet goes
    uint32_t lastCommand; // number of the command written last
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

// The host's opaque handle of a compiled effect program, as emu_CustomShaderCreate returns it.
using CustomShaderHandle = void*;

// `TheCamera`: which of its cameras is active, and each camera's mode.
struct CamView {
    int32_t mode;
    uint8_t unknown4[524];
};
inline constexpr int kCameraCount = 3;
struct CameraView {
    uint8_t unknown0[87];
    uint8_t activeCam;
    uint8_t unknown88[312];
    CamView cams[kCameraCount];
};
static_assert(sizeof(CamView) == 528);
static_assert(offsetof(CameraView, activeCam) == 87);
static_assert(offsetof(CameraView, cams[1].mode) == 400 + 528);

// One vertex of the host's immediate-mode 2-D drawing.
struct RwOpenGLVertexView {
    float x, y, z;
    float unknown12; // left as the host has it
    uint8_t red, green, blue, alpha;
    float u, v;
};
static_assert(sizeof(RwOpenGLVertexView) == 28);
static_assert(offsetof(RwOpenGLVertexView, red) == 16);
static_assert(offsetof(RwOpenGLVertexView, alpha) == 19);
static_assert(offsetof(RwOpenGLVertexView, u) == 20);
static_assert(offsetof(RwOpenGLVertexView, v) == 24);

// `CPostEffects::ms_imf`: the host's immediate-mode post-effect record.
struct PostEffectsImfView {
    float z; // depth of every vertex drawn
    uint8_t unknown4[16];
    float uMin, vMin, uMax, vMax; // texture bounds of the frame copy
    uint8_t unknown36[100];
    RwOpenGLVertexView vertices[4];
};
static_assert(offsetof(PostEffectsImfView, uMin) == 20);
static_assert(offsetof(PostEffectsImfView, vMin) == 24);
static_assert(offsetof(PostEffectsImfView, uMax) == 28);
static_assert(offsetof(PostEffectsImfView, vMax) == 32);
static_assert(offsetof(PostEffectsImfView, vertices) == 136);

// The matrix of a host entity, as far as its direction.
struct MatrixView {
    uint8_t unknown0[16];
    float direction[3];
};
static_assert(offsetof(MatrixView, direction) == 16);

// The vehicle record of `FindPlayerVehicle`, as far as the speed blur reads it.
struct VehicleView {
    uint8_t unknown0[20];
    uint32_t matrix; // address of a MatrixView
    uint8_t unknown24[48];
    float velocity[3];
    uint8_t unknown84[830];
    uint8_t driveFlags; // kForwardDriveFlag marks the forward-drive case
    uint8_t unknown915[269];
    float speedScale; // the forward-drive speed is 2 f (1 + speedScale)
    uint8_t unknown1188[256];
    int32_t kindCode;
    uint8_t unknown1448[784];
    float driveGate; // the forward-drive case needs it below 0
};
inline constexpr uint8_t kForwardDriveFlag = 0x08;
static_assert(offsetof(VehicleView, matrix) == 20);
static_assert(offsetof(VehicleView, velocity) == 72);
static_assert(offsetof(VehicleView, driveFlags) == 914);
static_assert(offsetof(VehicleView, speedScale) == 1184);
static_assert(offsetof(VehicleView, kindCode) == 1444);
static_assert(offsetof(VehicleView, driveGate) == 2232);

// A host object with virtual functions: its first word is the address of its table of 32-bit
// code addresses.
struct PolymorphicView {
    uint32_t vtable;
};
// The object behind `backTarget`: its first word is the address of a polymorphic object, whose
// slot kBackTargetFlushSlot the speed blur's hook calls with the argument 0.
struct RenderTargetView {
    uint32_t object;
};
inline constexpr int kBackTargetFlushSlot = 6;

// The host's colour record, four bytes; the 2-D functions take it by address.
struct CRGBA {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
};
static_assert(sizeof(CRGBA) == 4);
static_assert(offsetof(CRGBA, alpha) == 3);

// The host's rectangle record. Screen y grows downwards, so `top` is the smaller y.
struct CRect {
    float left;
    float top;
    float right;
    float bottom;
};
static_assert(sizeof(CRect) == 16);
static_assert(offsetof(CRect, top) == 4);
static_assert(offsetof(CRect, right) == 8);
static_assert(offsetof(CRect, bottom) == 12);

// Host words are reached through 32-bit stored addresses.
template <typename T> inline T* HostPointer(uint32_t address)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

// The shader record of a handle: its first 32-bit word is the record's address.
inline ShaderRecordView* ShaderRecordOf(CustomShaderHandle handle)
{
    return HostPointer<ShaderRecordView>(*static_cast<const uint32_t*>(handle));
}
