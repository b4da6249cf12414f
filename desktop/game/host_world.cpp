// The game's world as the mods ask about it: player, vehicle, time of day.
#include "host_symbols.h"
#include "session.h"

namespace {

CVector playerSpeed{0.0f, 0.0f, 0.0f};
float dayNightBalance = 0.0f;

} // namespace

// The player is on foot.
CVehicle* FindPlayerVehicle(int player, bool includeRemote)
{
    (void)player;
    (void)includeRemote;
    return nullptr;
}

CVector* FindPlayerSpeed(int player)
{
    (void)player;
    return &playerSpeed;
}

#ifndef GAME_STANDIN_WITHOUT_DAY_NIGHT_BALANCE
float GetDayNightBalance() { return dayNightBalance; }
#endif

void SetDayNightBalance(float balance) { dayNightBalance = balance; }
