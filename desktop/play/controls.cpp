/*
 * Turns keyboard state and key presses into three things: the menu widgets held in a frame,
 * changes to the player and camera in a Drive, and actions the window carries out itself. A press
 * is handled as its event arrives: a widget key is queued in the TapQueue, and PressKey changes
 * the Drive or returns an action. Once per frame, MoveCamera applies the held camera keys, then
 * Take releases at most one queued tap for the advanced game time, and HeldWidgets merges that tap
 * with the keys down now. One key table decides both what is queued and what is reported as held,
 * so the two agree.
 */
#include "controls.h"

#include <algorithm>
#include <cmath>

namespace {

// Several keys may share a widget. FrameState looks the name up among the widget ids it has read
// and skips a name it does not find.
struct WidgetKey {
    SDL_Scancode key;
    const char* widget;
};

// The arrows move the menu's cursor the way they point: the "up" widget moves it to the row below.
constexpr WidgetKey kWidgetKeys[] = {
    {SDL_SCANCODE_M, "menu"},
    {SDL_SCANCODE_ESCAPE, "exit"},
    {SDL_SCANCODE_DOWN, "up"},
    {SDL_SCANCODE_UP, "down"},
    {SDL_SCANCODE_EQUALS, "add"},
    {SDL_SCANCODE_KP_PLUS, "add"},
    {SDL_SCANCODE_RIGHT, "add"},
    {SDL_SCANCODE_MINUS, "minus"},
    {SDL_SCANCODE_KP_MINUS, "minus"},
    {SDL_SCANCODE_LEFT, "minus"},
};

constexpr float kMoveSpeed = 4.0f;  // world units per second
constexpr float kOrbitSpeed = 0.8f; // radians per second
constexpr float kOrbitRadius = 10.0f;
constexpr float kReach = 80.0f; // the ground ends at 100
constexpr float kSpeedStep = 0.1f, kMaxSpeed = 3.0f;
constexpr int kCameraModes = 3; // 1 and 2 fix the camera to one side

// Gives 1, -1 or 0 from SDL's 0 or 1 per key; opposite keys held together cancel out.
float Held(const uint8_t* keyboard, SDL_Scancode plus, SDL_Scancode minus)
{
    return static_cast<float>(keyboard[plus]) - static_cast<float>(keyboard[minus]);
}

} // namespace

std::vector<std::string> HeldWidgets(const uint8_t* keyboard, const std::vector<SDL_Scancode>& tapped)
{
    std::vector<std::string> held;
    for (const WidgetKey& key : kWidgetKeys) {
        const bool down =
            keyboard[key.key] != 0 || std::find(tapped.begin(), tapped.end(), key.key) != tapped.end();
        // Names are compared as text, so Right and keypad plus held together yield one "add".
        if (down && std::find(held.begin(), held.end(), key.widget) == held.end())
            held.emplace_back(key.widget);
    }
    return held;
}

bool IsWidgetKey(SDL_Scancode key)
{
    return std::any_of(
        std::begin(kWidgetKeys), std::end(kWidgetKeys), [&](const WidgetKey& k) { return k.key == key; });
}

// Speed keys are handled before the repeat check, so holding one keeps stepping the speed within 0
// to 3: from 2.95, a step up stops at 3. Keys handled below that check act on the first press
// only.
WindowAction PressKey(SDL_Scancode key, bool repeat, Drive& drive)
{
    SessionState& state = drive.state;
    switch (key) {
    case SDL_SCANCODE_PAGEUP:
        state.speed = std::min(kMaxSpeed, state.speed + kSpeedStep);
        return WindowAction::None;
    case SDL_SCANCODE_PAGEDOWN:
        state.speed = std::max(0.0f, state.speed - kSpeedStep);
        return WindowAction::None;
    default:
        break;
    }
    if (repeat) return WindowAction::None; // toggles flip once per press
    switch (key) {
    case SDL_SCANCODE_V:
        // Negative means on foot, so any vehicle number goes to -1 and -1 goes to 0.
        state.vehicle = state.vehicle < 0 ? 0 : -1;
        break;
    case SDL_SCANCODE_C:
        state.camera = (state.camera + 1) % kCameraModes;
        break;
    case SDL_SCANCODE_K:
        state.cutscene = !state.cutscene;
        break;
    case SDL_SCANCODE_N:
        state.dayNight = state.dayNight > 0.5f ? 0.0f : 1.0f;
        break;
    case SDL_SCANCODE_B:
        return WindowAction::BeforeAfter;
    case SDL_SCANCODE_P:
        return WindowAction::Screenshot;
    case SDL_SCANCODE_T:
        return WindowAction::Measuring;
    default:
        break;
    }
    return WindowAction::None;
}

bool TapQueue::Push(SDL_Scancode key)
{
    // A full queue refuses the new key and keeps the earlier ones in order.
    if (pending_.size() >= kMaxTaps) return false;
    pending_.push_back(key);
    return true;
}

std::vector<SDL_Scancode> TapQueue::Take(uint32_t gameTime)
{
    // Without tappedYet_, a first tap at game time 33 would wait, since 33 - 0 is under 250. After
    // a tap at 1000, the next is held back at 1249 and released at 1250. The unsigned difference
    // stays right when the game time wraps.
    if (pending_.empty() || (tappedYet_ && gameTime - lastTap_ < kTapSpacingMs)) return {};
    const SDL_Scancode key = pending_.front();
    pending_.pop_front();
    tappedYet_ = true;
    lastTap_ = gameTime;
    return {key};
}

void MoveCamera(const uint8_t* keyboard, float seconds, Drive& drive)
{
    const float forward = Held(keyboard, SDL_SCANCODE_W, SDL_SCANCODE_S) * kMoveSpeed * seconds;
    const float right = Held(keyboard, SDL_SCANCODE_D, SDL_SCANCODE_A) * kMoveSpeed * seconds;
    const float orbit = Held(keyboard, SDL_SCANCODE_Q, SDL_SCANCODE_E) * kOrbitSpeed * seconds;
    // Looking along (-sin yaw, -cos yaw); right of it is (cos yaw, -sin yaw).
    float s = std::sin(drive.yaw), c = std::cos(drive.yaw);
    drive.x += -s * forward + c * right;
    drive.z += -c * forward - s * right;
    if (orbit != 0.0f) {
        // The pivot lies 10 units ahead of the already moved camera and must be taken with the old
        // yaw. From the origin at yaw 0 it is (0, -10); turning by 0.8 puts the camera near (7.17,
        // -3.03), still facing it.
        const float pivotX = drive.x - s * kOrbitRadius, pivotZ = drive.z - c * kOrbitRadius;
        drive.yaw += orbit;
        s = std::sin(drive.yaw);
        c = std::cos(drive.yaw);
        drive.x = pivotX + s * kOrbitRadius;
        drive.z = pivotZ + c * kOrbitRadius;
    }
    // Clamped last, so neither moving nor orbiting leaves the square of 80 units each way. At its
    // edge an orbit still turns the yaw, but the distance to the pivot may change.
    drive.x = std::clamp(drive.x, -kReach, kReach);
    drive.z = std::clamp(drive.z, -kReach, kReach);
}

const char* KeyHelp()
{
    return R"(The menu (keys held are the [Menu] widgets held):
  M open it             Esc close it
  Up, Down   move the cursor up or down the list
  +, Right   Add: open a page, raise a number (faster the longer it is held), flip a toggle,
             or save on "Save Config"
  -, Left    Minus: lower a number, flip a toggle, or on a page's header back to the main page
Driving:
  W, S move forward, back   A, D move left, right   Q, E orbit left, right about a point ahead
  Page Up, Page Down  the player's speed   V in a car or on foot   C the camera mode
  K a cutscene on or off   N day or night
The window:
  B the frame without the mod: right of a split line (drag it with the mouse; the frame with
    the mod stays left of it, with the menu), alone, then back to the frame with the mod
  P a screenshot of the window, into the output folder as play-NNNN.png (NNNN the frame)
  T measuring each effect's cost on or off (off, frames run unmeasured, as on a phone)
  Ctrl+S save the settings as a new file (type its name, Enter): Save Config writes it then
  Ctrl+O load a preset of desktop/presets/ (type its name, Enter): not saved until Save Config
The panel (over the frame's top right; it writes the settings while the menu is closed):
  Tab show or hide it   1 to 8 switch an effect on or off (and show its settings)
  click a setting to select it, drag it to change its value   Enter type a value (Enter, Esc)
  R the selected setting's default   Ctrl+Z, Ctrl+Y undo, redo
)";
}
