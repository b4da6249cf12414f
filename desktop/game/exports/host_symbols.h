// The game's exported functions, variables and record types, declared so that the compiler gives
// each the encoded name the game exports. The mod reaches all of them only by those names.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#define HOST_EXPORT __attribute__((visibility("default")))

// Every host record is laid out as on the phone's 32-bit build.
static_assert(sizeof(void*) == 4, "the desktop world is a 32-bit build");

#ifdef GAME_STANDIN_OTHER_BUILD
// Another build of the game: its fields and fixed offsets sit elsewhere, and a surface's
// operation comes one slot later.
inline constexpr uint32_t kBuildShift = 0x40;
inline constexpr uint32_t kBuildSlotShift = 1;
#else
inline constexpr uint32_t kBuildShift = 0;
inline constexpr uint32_t kBuildSlotShift = 0;
#endif

// The screen record; the game reads the screen size from it.
struct RsGlobalType {
    const char* appName;
    int32_t width;  // byte 4
    int32_t height; // byte 8
};
static_assert(offsetof(RsGlobalType, width) == 4 && offsetof(RsGlobalType, height) == 8);

// The game's render queue. The game thread appends packets (a command number word, then the
// command's payload) at `cursor` and commits them by moving `committed` up to it; the queue thread
// executes them from `readPointer` to `committed`.
class HOST_EXPORT RenderQueue {
public:
    void Process();
    void Flush();

    unsigned char reserved[0x258 + kBuildShift];
    uint8_t runsOnRenderThread; // 0 = single-thread mode: the pusher executes the queue itself
    uint8_t commitHoldsMutex;   // commits are made holding `mutex`
    uint8_t padding[2];
    void* mutex; // handle for OS_MutexObtain / OS_MutexRelease
    char* bufferStart;
    char* limit;       // bufferEnd less the safety margin: the flush test's limit
    char* readPointer; // executed up to here; guarded by the render thread's wake mutex when it runs
    char* bufferEnd;
    std::atomic<char*> committed; // published end: release store by the game thread
    char* cursor;                 // game thread: the next packet goes here
    uint32_t lastCommand;         // number of the command written last
};
static_assert(offsetof(RenderQueue, runsOnRenderThread) == 0x258 + kBuildShift);
static_assert(offsetof(RenderQueue, commitHoldsMutex) == 0x259 + kBuildShift);
static_assert(offsetof(RenderQueue, mutex) == 0x25C + kBuildShift);
static_assert(offsetof(RenderQueue, limit) == 0x264 + kBuildShift);
static_assert(offsetof(RenderQueue, committed) == 0x270 + kBuildShift);
static_assert(offsetof(RenderQueue, cursor) == 0x274 + kBuildShift);
static_assert(offsetof(RenderQueue, lastCommand) == 0x278 + kBuildShift);
static_assert(std::atomic<char*>::is_always_lock_free && sizeof(std::atomic<char*>) == 4);

// A surface of the renderer, polymorphic as on the phone: its first word is the address of its
// table of operations, of which the game's flush (and a mod that replaces it) calls slot 6.
struct RQSurface;
struct RQSurfaceOperations {
    void* unused[6 + kBuildSlotShift]; // operations that no one calls here
    void (*markUsed)(RQSurface* surface, int buffer);
};
static_assert(offsetof(RQSurfaceOperations, markUsed) == (6 + kBuildSlotShift) * 4);
struct RQSurface {
    const RQSurfaceOperations* operations;
};

class HOST_EXPORT RQRenderTarget {
public:
    static void Viewport(int x, int y, unsigned int width, unsigned int height);
    RQSurface* surface; // byte 0
};

class CVector {
public:
    float x, y, z;
};

class CVector2D {
public:
    float x, y;
};

// An entity's matrix: its axes and position.
class CMatrix {
public:
    CVector right;
    uint32_t flags;
    CVector forward; // byte 16: the direction it heads
    uint32_t pad1;
    CVector up;
    uint32_t pad2;
    CVector position;
    uint32_t pad3;
};
static_assert(offsetof(CMatrix, forward) == 16);

// The player's vehicle, as far as speed effects read it.
class CVehicle {
public:
    unsigned char head[20 + kBuildShift];
    CMatrix* matrix; // byte 20
    unsigned char gap24[48];
    CVector moveSpeed; // byte 72: velocity
    unsigned char gap84[830];
    uint8_t driveFlags; // byte 914; bit 0x08 marks the forward-drive case
    unsigned char gap915[269];
    float driveSpeedScale; // byte 1184: scales the forward-drive speed
    unsigned char gap1188[256];
    int32_t kind; // byte 1444: 0 a car
    unsigned char gap1448[784];
    float driveGate; // byte 2232: below 0 in the forward-drive case
};
static_assert(
    offsetof(CVehicle, matrix) == 20 + kBuildShift && offsetof(CVehicle, moveSpeed) == 72 + kBuildShift);
static_assert(offsetof(CVehicle, driveFlags) == 914 + kBuildShift);
static_assert(offsetof(CVehicle, driveSpeedScale) == 1184 + kBuildShift);
static_assert(
    offsetof(CVehicle, kind) == 1444 + kBuildShift && offsetof(CVehicle, driveGate) == 2232 + kBuildShift);

// Not trivially copyable, so a CRGBA argument passes by address, as in the game.
class CRGBA {
public:
    CRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red)
        , g(green)
        , b(blue)
        , a(alpha)
    {
    }
    CRGBA(const CRGBA& other)
        : r(other.r)
        , g(other.g)
        , b(other.b)
        , a(other.a)
    {
    }
    CRGBA& operator=(const CRGBA& other) = default;
    uint8_t r, g, b, a;
};
static_assert(sizeof(CRGBA) == 4);
// The C++ ABI passes a class with a user-provided copy constructor by the address of a copy.
static_assert(!std::is_trivially_copyable_v<CRGBA>);

// Screen y grows downwards, so `top` is the smaller y.
class CRect {
public:
    float left, top, right, bottom;
};

class HOST_EXPORT CFont {
public:
    static void SetScale(float scale);
    static void SetFontStyle(unsigned char style);
    static void SetOrientation(unsigned char orientation);
    static void SetDropColor(CRGBA color);
    static void SetColor(CRGBA color);
    static void PrintString(float x, float y, unsigned short* text);
    // Text is kept from PrintString until this draws it, over the sprites drawn meanwhile.
    static void DrawFonts();
};

class HOST_EXPORT CSprite2d {
public:
    static void DrawRect(const CRect& rect, const CRGBA& color);
};

class HOST_EXPORT CTouchInterface {
public:
    enum WidgetIDs : int {};
    static bool IsTouched(WidgetIDs widget, CVector2D* position, int mode);
};

class HOST_EXPORT CPlayerInfo {
public:
    void MakePlayerSafe(bool safe, float radius);
    bool isSafe;
    float safeRadius;
};

class HOST_EXPORT CWorld {
public:
    static constexpr int kPlayerCount = 2;
    static CPlayerInfo Players[kPlayerCount];
};

class CCam {
public:
    int32_t mode;
    unsigned char rest[524];
};
static_assert(sizeof(CCam) == 528);

class CCamera {
public:
    unsigned char head[87 + kBuildShift];
    uint8_t activeCam; // byte 87
    unsigned char gap[400 - 88];
    CCam cams[3]; // from byte 400
};
static_assert(
    offsetof(CCamera, activeCam) == 87 + kBuildShift && offsetof(CCamera, cams) == 400 + kBuildShift);

class HOST_EXPORT CCutsceneMgr {
public:
    static bool ms_running;
};

class HOST_EXPORT CTimer {
public:
    static uint32_t m_snTimeInMilliseconds;
};

enum RwPrimitiveType {
    rwPRIMTYPENAPRIMTYPE = 0,
    rwPRIMTYPELINELIST = 1,
    rwPRIMTYPEPOLYLINE = 2,
    rwPRIMTYPETRILIST = 3,
    rwPRIMTYPETRISTRIP = 4,
    rwPRIMTYPETRIFAN = 5,
    rwPRIMTYPEPOINTLIST = 6,
};

struct RwOpenGLVertex {
    float x, y, z;
    float rhw;
    uint8_t color[4]; // red, green, blue, alpha
    float u, v;
};
static_assert(sizeof(RwOpenGLVertex) == 28);

// The post effects' immediate-mode record: depth, texture bounds and a quad of vertices.
struct ImmediateModeRecord {
    float z;
    unsigned char unused[16];
    float uMin, vMin, uMax, vMax; // bytes 20 to 35
    unsigned char unused2[100 + kBuildShift];
    RwOpenGLVertex vertices[4]; // from byte 136
};
static_assert(offsetof(ImmediateModeRecord, uMin) == 20 && offsetof(ImmediateModeRecord, vMax) == 32);
static_assert(offsetof(ImmediateModeRecord, vertices) == 136 + kBuildShift);

class HOST_EXPORT CPostEffects {
public:
    static void ImmediateModeRenderStatesStore();
    static void ImmediateModeRenderStatesSet();
    static void ImmediateModeRenderStatesReStore();

    static ImmediateModeRecord ms_imf;
    static uint8_t m_SpeedFXAlpha;
    static bool m_bSpeedFX;
    static bool m_bSpeedFXTestMode;
    static bool m_bSpeedFXUserFlag;
    static bool m_bSpeedFXUserFlagCurrentFrame;
    static float m_fSpeedFXManualSpeedCurrentFrame;
};

// Unmangled variables.
extern HOST_EXPORT RsGlobalType RsGlobal;
extern HOST_EXPORT RenderQueue* renderQueue;
extern HOST_EXPORT CCamera TheCamera;
extern HOST_EXPORT RQRenderTarget* shadowTarget;
extern HOST_EXPORT RQRenderTarget* backTarget;
extern HOST_EXPORT bool flushedSinceSwap;

// Functions.
HOST_EXPORT void OS_MutexObtain(void* mutex);
HOST_EXPORT void OS_MutexRelease(void* mutex);

HOST_EXPORT void RQ_Command_rqTargetViewport(char*& readPointer);
HOST_EXPORT void RQ_Command_rqInit(char*& readPointer);
HOST_EXPORT void emu_SetAltRenderTarget(int width, int height);
HOST_EXPORT void emu_FlushAltRenderTarget();
HOST_EXPORT void Render2dStuff();

HOST_EXPORT void* emu_CustomShaderCreate(const char* fragmentSource, const char* vertexSource);
HOST_EXPORT void emu_CustomShaderSet(void* handle);
HOST_EXPORT void emu_CustomShaderUniform(void* handle, unsigned int slot, int count, float* values);
HOST_EXPORT void emu_glBegin(unsigned int mode);
HOST_EXPORT void emu_glEnd();
HOST_EXPORT void SetTargetCoords(bool bottomUp);

HOST_EXPORT CVehicle* FindPlayerVehicle(int player, bool includeRemote);
HOST_EXPORT CVector* FindPlayerSpeed(int player);
HOST_EXPORT void RwIm2DRenderPrimitive_BUGFIX(RwPrimitiveType type, RwOpenGLVertex* vertices, int count);
HOST_EXPORT void AsciiToGxtChar(const char* text, unsigned short* out);
#ifndef GAME_STANDIN_WITHOUT_DAY_NIGHT_BALANCE
HOST_EXPORT float GetDayNightBalance();
#endif
