// The game's world as the mods ask about it: player, vehicle, time of day.
#include "exports/host_symbols.h"
#include "exports/session.h"

namespace {

// The player's vehicle heads along +y; its speed is along that direction.
CMatrix vehicleMatrix = {{1.0f, 0.0f, 0.0f}, 0, {0.0f, 1.0f, 0.0f}, 0, {0.0f, 0.0f, 1.0f}, 0, {}, 0};
// A car: kind 0, with the fields of the forward-drive case at 0.
CVehicle vehicle{};
bool inVehicle = false;
CVector playerSpeed{0.0f, 0.0f, 0.0f};
float dayNightBalance = 0.0f;

} // namespace

CVehicle* FindPlayerVehicle(int player, bool includeRemote)
{
    (void)player;
    (void)includeRemote;
    return inVehicle ? &vehicle : nullptr;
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

void SetPlayerVehicle(bool present, int kind)
{
    inVehicle = present;
    vehicle.matrix = &vehicleMatrix;
    vehicle.kind = kind;
}

void SetPlayerSpeed(float speed)
{
    const CVector& forward = vehicleMatrix.forward;
    playerSpeed = CVector{forward.x * speed, forward.y * speed, forward.z * speed};
    vehicle.moveSpeed = playerSpeed;
}
