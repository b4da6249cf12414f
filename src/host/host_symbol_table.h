// The one list of the host symbols the mod looks up, by the subsystem whose set-up looks each up,
// in the order it does. Each subsystem keeps its own record of them (LV_HOST_RECORD) and resolves
// it itself (LV_HOST_RESOLVE), so none relies on what another's set-up found. A symbol two
// subsystems use is a row of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host/host_layout.h"

// How a row is looked up, and what its subsystem does without it.
enum class HostNeed {
    Required, // kept; the subsystem is left out without it
    Optional, // kept; the subsystem runs on without it, and checks it where it uses it
    WhenOn,   // kept; looked up only once the subsystem's switch is on (the speed blur's)
    InOrder,  // looked up at this step, as the start-up order has it, and not kept: its users
              // resolve their own
    ByName,   // not kept: looked up by name where it is used (a hook target right before its
              // hook, a check, a variable read at every call)
};

// X(arg, subsystem, record field, type, exported name, need): a function's type is its signature,
// a variable's the type read through its address; a ByName or InOrder row's type is void.
#define LV_HOST_SYMBOLS(X, arg)                                                                              \
    X(arg, Channel, OS_MutexRelease, void(void*), "_Z15OS_MutexReleasePv", Required)                         \
    X(arg, Channel, OS_MutexObtain, void(void*), "_Z14OS_MutexObtainPv", Required)                           \
    X(arg, Channel, RenderQueue_Process, void(void*), "_ZN11RenderQueue7ProcessEv", Required)                \
    X(arg, Channel, RenderQueue_Flush, void(void*), "_ZN11RenderQueue5FlushEv", Required)                    \
    X(arg, Channel, renderQueue, uint32_t, "renderQueue", Required) /* the RenderQueue object's address */   \
    X(arg, Channel, RQ_Command_rqTargetViewport, void, "_Z27RQ_Command_rqTargetViewportRPc", ByName)         \
    X(arg, Channel, RQRenderTarget_Viewport, void, "_ZN14RQRenderTarget8ViewportEiijj", ByName)              \
    X(arg, Channel, emu_CustomShaderSet, void, "_Z19emu_CustomShaderSetPv", ByName) /* the build check */    \
    X(arg, Renderer, RsGlobal, RsGlobalView, "RsGlobal", Required)                                           \
    X(arg, Renderer, TheCamera, void, "TheCamera", InOrder)                                                  \
    X(arg, Renderer, CCutsceneMgr_ms_running, uint8_t, "_ZN12CCutsceneMgr10ms_runningE", Required)           \
    X(arg, Renderer, CTimer_m_snTimeInMilliseconds, void, "_ZN6CTimer22m_snTimeInMillisecondsE", InOrder)    \
    X(arg, Renderer, FindPlayerVehicle, void, "_Z17FindPlayerVehicleib", InOrder)                            \
    X(arg, Renderer, FindPlayerSpeed, void, "_Z15FindPlayerSpeedi", InOrder)                                 \
    X(arg, Renderer, RwIm2DRenderPrimitive_BUGFIX, void,                                                     \
        "_Z28RwIm2DRenderPrimitive_BUGFIX15RwPrimitiveTypeP14RwOpenGLVertexi", InOrder)                      \
    X(arg, Renderer, emu_CustomShaderSet, void(CustomShaderHandle), "_Z19emu_CustomShaderSetPv", Required)   \
    X(arg, Renderer, emu_CustomShaderCreate,                                                                 \
        CustomShaderHandle(const char* fragmentText, const char* vertexText),                                \
        "_Z22emu_CustomShaderCreatePKcS0_", Required)                                                        \
    X(arg, Renderer, emu_CustomShaderUniform,                                                                \
        void(CustomShaderHandle, unsigned int slot, int count, float* values),                               \
        "_Z23emu_CustomShaderUniformPvjiPf", Required)                                                       \
    X(arg, Renderer, emu_glBegin, void(unsigned int mode), "_Z11emu_glBeginj", Required)                     \
    X(arg, Renderer, emu_glEnd, void(), "_Z9emu_glEndv", Required)                                           \
    X(arg, Renderer, SetTargetCoords, void(bool wholeTarget), "_Z15SetTargetCoordsb", Required)              \
    X(arg, Renderer, GetDayNightBalance, float(), "_Z18GetDayNightBalancev", Optional) /* bloom's alone */   \
    X(arg, Renderer, emu_SetAltRenderTarget, void, "_Z22emu_SetAltRenderTargetii", ByName)                   \
    X(arg, Renderer, RQ_Command_rqInit, void, "_Z17RQ_Command_rqInitRPc", ByName)                            \
    X(arg, Renderer, shadowTarget, void, "shadowTarget", ByName) /* at every ReattachDepthHook */            \
    X(arg, SpeedBlur, CPostEffects_ImmediateModeRenderStatesReStore, void(),                                 \
        "_ZN12CPostEffects32ImmediateModeRenderStatesReStoreEv", Required)                                   \
    X(arg, SpeedBlur, CPostEffects_ImmediateModeRenderStatesStore, void(),                                   \
        "_ZN12CPostEffects30ImmediateModeRenderStatesStoreEv", Required)                                     \
    X(arg, SpeedBlur, CPostEffects_ImmediateModeRenderStatesSet, void(),                                     \
        "_ZN12CPostEffects28ImmediateModeRenderStatesSetEv", Required)                                       \
    X(arg, SpeedBlur, CPostEffects_ms_imf, PostEffectsImfView, "_ZN12CPostEffects6ms_imfE", Required)        \
    X(arg, SpeedBlur, CPostEffects_m_SpeedFXAlpha, uint8_t, "_ZN12CPostEffects14m_SpeedFXAlphaE", Required)  \
    X(arg, SpeedBlur, backTarget, uint32_t, "backTarget", WhenOn) /* a RenderTargetView's address, or 0 */   \
    X(arg, SpeedBlur, flushedSinceSwap, uint8_t, "flushedSinceSwap", WhenOn)                                 \
    X(arg, SpeedBlur, CPostEffects_m_bSpeedFX, uint8_t, "_ZN12CPostEffects10m_bSpeedFXE", WhenOn)            \
    X(arg, SpeedBlur, CPostEffects_m_bSpeedFXTestMode, uint8_t, "_ZN12CPostEffects18m_bSpeedFXTestModeE",    \
        WhenOn)                                                                                              \
    X(arg, SpeedBlur, CPostEffects_m_bSpeedFXUserFlag, uint8_t, "_ZN12CPostEffects18m_bSpeedFXUserFlagE",    \
        WhenOn)                                                                                              \
    X(arg, SpeedBlur, CPostEffects_m_bSpeedFXUserFlagCurrentFrame, uint8_t,                                  \
        "_ZN12CPostEffects30m_bSpeedFXUserFlagCurrentFrameE", WhenOn)                                        \
    X(arg, SpeedBlur, CPostEffects_m_fSpeedFXManualSpeedCurrentFrame, float,                                 \
        "_ZN12CPostEffects33m_fSpeedFXManualSpeedCurrentFrameE", WhenOn)                                     \
    X(arg, SpeedBlur, RsGlobal, RsGlobalView, "RsGlobal", WhenOn)                                            \
    X(arg, SpeedBlur, TheCamera, CameraView, "TheCamera", WhenOn)                                            \
    X(arg, SpeedBlur, CCutsceneMgr_ms_running, uint8_t, "_ZN12CCutsceneMgr10ms_runningE", WhenOn)            \
    X(arg, SpeedBlur, FindPlayerVehicle, void*(int player, bool remote), "_Z17FindPlayerVehicleib", WhenOn)  \
    X(arg, SpeedBlur, FindPlayerSpeed, float*(int player), "_Z15FindPlayerSpeedi", WhenOn)                   \
    X(arg, SpeedBlur, RwIm2DRenderPrimitive_BUGFIX, void(int primitiveType, void* vertices, int count),      \
        "_Z28RwIm2DRenderPrimitive_BUGFIX15RwPrimitiveTypeP14RwOpenGLVertexi", WhenOn)                       \
    X(arg, SpeedBlur, emu_FlushAltRenderTarget, void, "_Z24emu_FlushAltRenderTargetv", ByName)               \
    X(arg, Menu, CFont_SetScale, void(float scale), "_ZN5CFont8SetScaleEf", Required)                        \
    X(arg, Menu, CFont_SetFontStyle, void(uint8_t style), "_ZN5CFont12SetFontStyleEh", Required)             \
    X(arg, Menu, CFont_SetOrientation, void(uint8_t orientation), "_ZN5CFont14SetOrientationEh", Required)   \
    X(arg, Menu, CFont_SetDropColor, void(const CRGBA* colour), "_ZN5CFont12SetDropColorE5CRGBA", Required)  \
    X(arg, Menu, CFont_SetColor, void(const CRGBA* colour), "_ZN5CFont8SetColorE5CRGBA", Required)           \
    X(arg, Menu, CFont_PrintString, void(float x, float y, uint16_t* text), "_ZN5CFont11PrintStringEffPt",   \
        Required)                                                                                            \
    X(arg, Menu, AsciiToGxtChar, void(const char* text, uint16_t* gxtText), "_Z14AsciiToGxtCharPKcPt",       \
        Required)                                                                                            \
    X(arg, Menu, CSprite2d_DrawRect, void(const CRect* rect, const CRGBA* colour),                           \
        "_ZN9CSprite2d8DrawRectERK5CRectRK5CRGBA", Required)                                                 \
    X(arg, Menu, CPlayerInfo_MakePlayerSafe, void(void* player, bool, float),                                \
        "_ZN11CPlayerInfo14MakePlayerSafeEbf", Required)                                                     \
    X(arg, Menu, CTouchInterface_IsTouched, bool(int widgetId, void* position, int),                         \
        "_ZN15CTouchInterface9IsTouchedENS_9WidgetIDsEP9CVector2Di", Required)                               \
    X(arg, Menu, players, void, "_ZN6CWorld7PlayersE", Required) /* the first player's CPlayerInfo */        \
    X(arg, Menu, RsGlobal, RsGlobalView, "RsGlobal", Required)                                               \
    X(arg, Menu, CTimer_m_snTimeInMilliseconds, uint32_t, "_ZN6CTimer22m_snTimeInMillisecondsE", Required)   \
    X(arg, Menu, Render2dStuff, void, "_Z13Render2dStuffv", ByName)

enum class HostSubsystem { Channel, Renderer, SpeedBlur, Menu };

struct HostSymbolRow {
    HostSubsystem subsystem;
    const char* field;
    const char* name;
    HostNeed need;
};
#define LV_HOST_ROW(arg, subsystem, field, type, name, need)                                                 \
    {HostSubsystem::subsystem, #field, name, HostNeed::need},
inline constexpr HostSymbolRow kHostSymbols[] = {LV_HOST_SYMBOLS(LV_HOST_ROW, )};
#undef LV_HOST_ROW

// Names every row: HostSymbol::Renderer_shadowTarget.
#define LV_HOST_ID(arg, subsystem, field, type, name, need) subsystem##_##field,
enum class HostSymbol : size_t { LV_HOST_SYMBOLS(LV_HOST_ID, ) };
#undef LV_HOST_ID
constexpr const char* HostSymbolName(HostSymbol symbol)
{
    return kHostSymbols[static_cast<size_t>(symbol)].name;
}

// What follows builds and resolves one subsystem's record from its rows.
#define LV_HOST_OF(subsystem, wanted, ...) LV_HOST_OF_##subsystem##_##wanted(__VA_ARGS__)
#define LV_HOST_OF_Channel_Channel(...) __VA_ARGS__
#define LV_HOST_OF_Channel_Renderer(...)
#define LV_HOST_OF_Channel_SpeedBlur(...)
#define LV_HOST_OF_Channel_Menu(...)
#define LV_HOST_OF_Renderer_Channel(...)
#define LV_HOST_OF_Renderer_Renderer(...) __VA_ARGS__
#define LV_HOST_OF_Renderer_SpeedBlur(...)
#define LV_HOST_OF_Renderer_Menu(...)
#define LV_HOST_OF_SpeedBlur_Channel(...)
#define LV_HOST_OF_SpeedBlur_Renderer(...)
#define LV_HOST_OF_SpeedBlur_SpeedBlur(...) __VA_ARGS__
#define LV_HOST_OF_SpeedBlur_Menu(...)
#define LV_HOST_OF_Menu_Channel(...)
#define LV_HOST_OF_Menu_Renderer(...)
#define LV_HOST_OF_Menu_SpeedBlur(...)
#define LV_HOST_OF_Menu_Menu(...) __VA_ARGS__

#define LV_HOST_KEPT_Required(...) __VA_ARGS__
#define LV_HOST_KEPT_Optional(...) __VA_ARGS__
#define LV_HOST_KEPT_WhenOn(...) __VA_ARGS__
#define LV_HOST_KEPT_InOrder(...)
#define LV_HOST_KEPT_ByName(...)

// The record's fields: the address of each kept row, null until resolved or when not exported.
// NOLINTBEGIN(bugprone-macro-parentheses): `field` is a declarator.
#define LV_HOST_FIELD(wanted, subsystem, field, type, name, need)                                            \
    LV_HOST_OF(subsystem, wanted, LV_HOST_KEPT_##need(std::add_pointer_t<type> field;))
// NOLINTEND(bugprone-macro-parentheses)
#define LV_HOST_RECORD(subsystem) LV_HOST_SYMBOLS(LV_HOST_FIELD, subsystem)

// When a subsystem's set-up looks its rows up: the WhenOn rows apart, once its switch is on.
enum class HostPhase { AtSetUp, WhenOn };

#define LV_HOST_LOOKUP_Required(field, name)                                                                 \
    allFound &= host::ResolveRow(hostRecord.field, name, HostNeed::Required, lookupPhase);
#define LV_HOST_LOOKUP_Optional(field, name)                                                                 \
    host::ResolveRow(hostRecord.field, name, HostNeed::Optional, lookupPhase);
#define LV_HOST_LOOKUP_WhenOn(field, name)                                                                   \
    allFound &= host::ResolveRow(hostRecord.field, name, HostNeed::WhenOn, lookupPhase);
#define LV_HOST_LOOKUP_InOrder(field, name) host::LookUpInOrder(name, lookupPhase);
#define LV_HOST_LOOKUP_ByName(field, name)
#define LV_HOST_LOOKUP(wanted, subsystem, field, type, name, need)                                           \
    LV_HOST_OF(subsystem, wanted, LV_HOST_LOOKUP_##need(field, name))
// Looks up the rows of `subsystem` that `phaseValue` takes, in the table's order, into the record
// `recordRef`: true when every Required or WhenOn row among them was found (each missing one is
// logged by name).
#define LV_HOST_RESOLVE(subsystem, recordRef, phaseValue)                                                    \
    [&hostRecord = (recordRef), lookupPhase = (phaseValue)] {                                                \
        bool allFound = true;                                                                                \
        LV_HOST_SYMBOLS(LV_HOST_LOOKUP, subsystem)                                                           \
        return allFound;                                                                                     \
    }()
