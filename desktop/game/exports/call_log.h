// The calls of the game's 2-D, player and post-effect functions during the current frame, for
// tests. Game thread.
#pragma once

#include <initializer_list>

#include "standin_game.h"

void ClearCalls();
void RecordCall(const char* function, std::initializer_list<float> args, const char* text = nullptr);
int CallCount();
const GameStandInCall* CallAt(int index);
