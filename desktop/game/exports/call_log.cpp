/*
 * Keeps calls in order in one growing list, which tests read by index until it is cleared.
 */
#include "exports/call_log.h"

#include <cstdio>
#include <vector>

namespace {

std::vector<GameStandInCall> calls;

} // namespace

void ClearCalls() { calls.clear(); }

void RecordCall(const char* function, std::initializer_list<float> args, const char* text)
{
    GameStandInCall call{};
    call.function = function;
    for (const float arg : args) {
        // Arguments beyond the array's capacity are dropped.
        if (call.argCount < GAME_STANDIN_CALL_ARGS) call.args[call.argCount++] = arg;
    }
    if (text != nullptr) snprintf(call.text, sizeof call.text, "%s", text);
    calls.push_back(call);
}

int CallCount() { return static_cast<int>(calls.size()); }

const GameStandInCall* CallAt(int index)
{
    // Points into the vector, so the next recorded call may invalidate it.
    return index >= 0 && index < CallCount() ? &calls[index] : nullptr;
}
