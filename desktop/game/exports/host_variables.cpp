// The game's exported variables (renderQueue is with the queue). The control API and tests set
// them between frames; the mods read them through their exported names.
#include "exports/host_internal.h"
#include "exports/host_symbols.h"

namespace {

constexpr RwOpenGLVertex Corner(float u, float v)
{
    return RwOpenGLVertex{0.0f, 0.0f, 0.0f, 1.0f, {255, 255, 255, 255}, u, v};
}

} // namespace

RsGlobalType RsGlobal = {"GTA: San Andreas", 0, 0};
CCamera TheCamera = {};
RQRenderTarget* shadowTarget = nullptr;
RQRenderTarget* backTarget = &backBufferTarget;
bool flushedSinceSwap = false;

bool CCutsceneMgr::ms_running = false;
uint32_t CTimer::m_snTimeInMilliseconds = 0;
CPlayerInfo CWorld::Players[CWorld::kPlayerCount] = {};

ImmediateModeRecord CPostEffects::ms_imf = {
    0.0f,
    {},
    0.0f,
    0.0f,
    1.0f,
    1.0f,
    {},
    {Corner(0.0f, 0.0f), Corner(1.0f, 0.0f), Corner(0.0f, 1.0f), Corner(1.0f, 1.0f)},
};
uint8_t CPostEffects::m_SpeedFXAlpha = 36;
bool CPostEffects::m_bSpeedFX = true;
bool CPostEffects::m_bSpeedFXTestMode = false;
bool CPostEffects::m_bSpeedFXUserFlag = true;
bool CPostEffects::m_bSpeedFXUserFlagCurrentFrame = true;
float CPostEffects::m_fSpeedFXManualSpeedCurrentFrame = 0.0f;
