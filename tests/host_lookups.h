// The host symbols the mod looks up, by set-up step, in the order it looks them up: what the
// tests of the set-up expect, and what the game stand-in must export. A test holds them against
// the mod's own table (src/host/host_symbol_table.h).
#pragma once

#include <cstddef>
#include <vector>

struct LookupTable {
    const char* const* names;
    size_t count;
    // Names from..to-1 of the table.
    std::vector<const char*> Slice(size_t from, size_t to) const { return {names + from, names + to}; }
    std::vector<const char*> All() const { return Slice(0, count); }
};

namespace lookups {

// The render channel: its five, its two hooked functions, and the host-build check's function.
inline constexpr const char* kChannel[] = {
    "_Z15OS_MutexReleasePv",
    "_Z14OS_MutexObtainPv",
    "_ZN11RenderQueue7ProcessEv",
    "_ZN11RenderQueue5FlushEv",
    "renderQueue",
    "_Z27RQ_Command_rqTargetViewportRPc",
    "_ZN14RQRenderTarget8ViewportEiijj",
    "_Z19emu_CustomShaderSetPv",
};

// The renderer: its set-up's sixteen, of which the last two are its hooked functions, each looked
// up right before its hook; then the variable ReattachDepthHook looks up at every call.
inline constexpr size_t kRendererAtSetUp = 16;
inline constexpr const char* kRenderer[] = {
    "RsGlobal",
    "TheCamera",
    "_ZN12CCutsceneMgr10ms_runningE",
    "_ZN6CTimer22m_snTimeInMillisecondsE",
    "_Z17FindPlayerVehicleib",
    "_Z15FindPlayerSpeedi",
    "_Z28RwIm2DRenderPrimitive_BUGFIX15RwPrimitiveTypeP14RwOpenGLVertexi",
    "_Z19emu_CustomShaderSetPv",
    "_Z22emu_CustomShaderCreatePKcS0_",
    "_Z23emu_CustomShaderUniformPvjiPf",
    "_Z11emu_glBeginj",
    "_Z9emu_glEndv",
    "_Z15SetTargetCoordsb",
    "_Z18GetDayNightBalancev",
    "_Z22emu_SetAltRenderTargetii",
    "_Z17RQ_Command_rqInitRPc",
    "shadowTarget",
};

// The speed blur: five always; with Misc/SpeedFX on, the variables it reads in every frame, then
// the rest of what it uses, and last its hooked function.
inline constexpr size_t kSpeedBlurAlways = 5;
inline constexpr const char* kSpeedBlur[] = {
    "_ZN12CPostEffects32ImmediateModeRenderStatesReStoreEv",
    "_ZN12CPostEffects30ImmediateModeRenderStatesStoreEv",
    "_ZN12CPostEffects28ImmediateModeRenderStatesSetEv",
    "_ZN12CPostEffects6ms_imfE",
    "_ZN12CPostEffects14m_SpeedFXAlphaE",
    "backTarget",
    "flushedSinceSwap",
    "_ZN12CPostEffects10m_bSpeedFXE",
    "_ZN12CPostEffects18m_bSpeedFXTestModeE",
    "_ZN12CPostEffects18m_bSpeedFXUserFlagE",
    "_ZN12CPostEffects30m_bSpeedFXUserFlagCurrentFrameE",
    "_ZN12CPostEffects33m_fSpeedFXManualSpeedCurrentFrameE",
    "RsGlobal",
    "TheCamera",
    "_ZN12CCutsceneMgr10ms_runningE",
    "_Z17FindPlayerVehicleib",
    "_Z15FindPlayerSpeedi",
    "_Z28RwIm2DRenderPrimitive_BUGFIX15RwPrimitiveTypeP14RwOpenGLVertexi",
    "_Z24emu_FlushAltRenderTargetv",
};

// The menu: its eleven, the screen size and the clock, and last its hooked function.
inline constexpr const char* kMenu[] = {
    "_ZN5CFont8SetScaleEf",
    "_ZN5CFont12SetFontStyleEh",
    "_ZN5CFont14SetOrientationEh",
    "_ZN5CFont12SetDropColorE5CRGBA",
    "_ZN5CFont8SetColorE5CRGBA",
    "_ZN5CFont11PrintStringEffPt",
    "_Z14AsciiToGxtCharPKcPt",
    "_ZN9CSprite2d8DrawRectERK5CRectRK5CRGBA",
    "_ZN11CPlayerInfo14MakePlayerSafeEbf",
    "_ZN15CTouchInterface9IsTouchedENS_9WidgetIDsEP9CVector2Di",
    "_ZN6CWorld7PlayersE",
    "RsGlobal",
    "_ZN6CTimer22m_snTimeInMillisecondsE",
    "_Z13Render2dStuffv",
};

template <size_t N> constexpr LookupTable Table(const char* const (&names)[N]) { return {names, N}; }

// In the order of the set-up steps.
inline constexpr LookupTable kTables[] = {Table(kChannel), Table(kRenderer), Table(kSpeedBlur), Table(kMenu)};

} // namespace lookups
