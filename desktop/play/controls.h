// What the keys of the play window do. Held keys stand for the menu's touch widgets, so the mod's
// menu sees a widget held for exactly as long as its key; other keys drive the player and the
// camera, or are the window's own.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "session_script.h"

// The player and the camera as the keys have set them.
struct Drive {
    float x = 0, z = 0, yaw = 0; // the camera's move and turn (GameStandInSetCameraView)
    SessionState state;          // speed, vehicle, camera mode, cutscene, day/night; no widgets
};

enum class WindowAction { None, BeforeAfter, Screenshot, Measuring };

// Widget keys pressed and not yet seen by a frame. Each reaches the menu in a frame of its own,
// kTapSpacingMs of game time after the one before: a tap shorter than a frame still reaches the
// menu, and taps that slow frames bunch up each come after the menu's wait between two steps. It
// keeps at most kMaxTaps, about a second's worth: taps past them are dropped, so that the menu
// does not go on moving long after the keys stopped.
class TapQueue {
public:
    static constexpr uint32_t kTapSpacingMs = 250; // the menu takes one step per 200 ms
    static constexpr size_t kMaxTaps = 4;

    // False when the key was dropped, the queue being full.
    bool Push(SDL_Scancode key);
    // The key tapped in the frame that ends at `gameTime`: none, or the oldest once its time came.
    std::vector<SDL_Scancode> Take(uint32_t gameTime);
    size_t size() const { return pending_.size(); }

private:
    std::deque<SDL_Scancode> pending_;
    bool tappedYet_ = false;
    uint32_t lastTap_ = 0;
};

// The widget names (as the session script names them) whose keys are held: down now, or tapped
// (pressed, perhaps released already) for this frame.
std::vector<std::string> HeldWidgets(const uint8_t* keyboard, const std::vector<SDL_Scancode>& tapped);
// Whether the key stands for one of the menu's widgets.
bool IsWidgetKey(SDL_Scancode key);

// A key press (repeats included): changes the speed, vehicle, camera mode, cutscene or day/night,
// or names a window action.
WindowAction PressKey(SDL_Scancode key, bool repeat, Drive& drive);

// The camera keys held over `seconds`: move along the ground, and orbit about a point ahead.
void MoveCamera(const uint8_t* keyboard, float seconds, Drive& drive);

// The key list for --help and the start-up message.
const char* KeyHelp();
