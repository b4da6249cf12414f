// Session variables that the control API sets between frames and the game's functions answer
// from. Game thread.
#pragma once

#include <cstdint>

void SetHeldWidgets(const int* widgetIds, int count);
void SetDayNightBalance(float balance);
void SetFrameTime(uint32_t milliseconds);
void SetCameraView(float x, float z, float yaw);
void SetPlayerVehicle(bool present, int kind);
void SetPlayerSpeed(float speed);
void SetHudShown(bool shown);
