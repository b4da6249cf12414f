// The session script: what the player does during a preview run, one command per line, applied
// from a frame on ("at 10: hold menu") or over a range of frames ("10-70: hold add"). Frames count
// from 0. '#' starts a comment.
#pragma once

#include <map>
#include <string>
#include <vector>

// The longest run, in frames: no script command may name a frame past its last.
inline constexpr int kMaxFrames = 100000;

enum class ScriptAction { Hold, Release, ReleaseAll, Speed, Camera, Cutscene, DayNight, Vehicle };

struct ScriptCommand {
    int line = 0;
    int first = 0;
    int last = -1; // -1: from `first` on; otherwise the last frame of the range
    ScriptAction action = ScriptAction::Hold;
    std::vector<std::string> widgets; // Hold, Release: names or numbers, as written
    float number = 0.0f;              // Speed, DayNight
    int integer = 0;                  // Camera; Vehicle: the kind, -1 for none
    bool on = true;                   // Cutscene
};

struct SessionScript {
    std::vector<ScriptCommand> commands; // in line order
};

// The last frame that a command names; -1 for a script without commands.
int LastScriptFrame(const SessionScript& script);

// False with "line N: what is wrong" in `error` for the first command that names a frame past
// the last of a run of `frames` frames.
bool CheckScriptFrames(const SessionScript& script, int frames, std::string& error);

// Widget names of the script, each the key of its id in the settings' "Menu" section.
const std::map<std::string, std::string>& ScriptWidgetKeys();

// False with "line N: what is wrong" in `error` for the first malformed line, a frame past the
// longest run's included.
bool ParseSessionScript(const std::string& text, SessionScript& script, std::string& error);

// What the session sets in the game in one frame. The start state has nothing held, speed 0,
// camera mode 0, no cutscene, day/night balance 0 and the player on foot.
struct SessionState {
    std::vector<int> held; // widget ids, ascending
    float speed = 0.0f;
    int camera = 0;
    bool cutscene = false;
    float dayNight = 0.0f;
    int vehicle = -1; // kind; -1: on foot
};

// Widget ids by script name; a name without an id holds nothing.
using WidgetIds = std::map<std::string, int>;

// The state in `frame`: the from-a-frame-on commands up to it in frame order (line order within a
// frame), then the ranges that contain it, in line order.
SessionState StateAt(const SessionScript& script, const WidgetIds& widgets, int frame);
