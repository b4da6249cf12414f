/*
 * Turns the text of a session script into commands and works out from them what holds in a given
 * frame. ParseSessionScript cuts a line at its colon, gives the left side to ParseFrames and the
 * right side to ParseCommand, which leaves the arguments to ParseWidgets or ParseValue. StateAt
 * begins with the default state on every call and replays the commands through Apply, so nothing
 * is carried from one call to the next and frames may be asked for in any order. Widget names stay
 * text until Apply, so a script can be parsed before the ids are known.
 */
#include "session_script.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr const char kCommands[] = "hold, release, speed, camera, cutscene, daynight, vehicle";

// Takes the text only if strtol uses it up: "12x" stops at the x and is refused. `value` is left
// alone on failure.
bool ParseInteger(const std::string& text, int& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise count against this number. The limits below matter where long is wider than int.
    errno = 0;
    const long parsed = strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

// A frame of the longest run: the sums of frames the run makes then cannot overflow.
bool ParseFrame(const std::string& text, int& frame)
{
    return ParseInteger(text, frame) && frame >= 0 && frame < kMaxFrames;
}

// Unlike ParseInteger, this writes `value` even when it returns false, so the result has to be
// checked before the number is used.
bool ParseNumber(const std::string& text, float& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = strtof(text.c_str(), &end);
    // strtof reads "inf" and "nan" as numbers; isfinite keeps them out of the game's state.
    return *end == '\0' && errno == 0 && std::isfinite(value);
}

std::string Trim(const std::string& text)
{
    // '\r' is in the set so that scripts with Windows line ends parse alike. In "  at 5 \r" the
    // first kept character is at 2 and the last at 5, which leaves the 4 characters "at 5".
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// "at N" or "A-B".
bool ParseFrames(const std::string& text, ScriptCommand& command, std::string& error)
{
    const std::vector<std::string> words = Words(text);
    // Tried before the dash, so that "at -5" gets the message about 'at' and is not split as a
    // range. `last` keeps its -1 here, which marks the command as open-ended.
    if (!words.empty() && words[0] == "at") {
        if (words.size() == 2 && ParseFrame(words[1], command.first)) return true;
        error = "'" + text + "' is not 'at' and a frame number, 0 to " + std::to_string(kMaxFrames - 1) +
            ", such as at 10";
        return false;
    }
    // Both sides are trimmed, so "10 - 70" works too. In "-5" nothing stands before the dash, and
    // an empty text is no frame.
    const size_t dash = text.find('-');
    if (dash == std::string::npos || !ParseFrame(Trim(text.substr(0, dash)), command.first) ||
        !ParseFrame(Trim(text.substr(dash + 1)), command.last)) {
        error = "'" + text + "' names no frames: write 'at N' or a range such as 10-70, of frames 0 to " +
            std::to_string(kMaxFrames - 1);
        return false;
    }
    // A range of one frame, such as 10-10, is fine. `last` cannot be -1 after this, since
    // ParseFrame refuses negative numbers, so a range is never taken for an open-ended command.
    if (command.last < command.first) {
        error = "the range " + text + " ends before it starts";
        return false;
    }
    return true;
}

bool IsWidget(const std::string& word)
{
    int id = 0;
    return ScriptWidgetKeys().count(word) != 0 || (ParseInteger(word, id) && id >= 0);
}

bool ParseWidgets(const std::vector<std::string>& words, ScriptCommand& command, std::string& error)
{
    if (words.size() < 2) {
        error = words[0] + " needs a widget: menu, exit, up, down, add, minus or a widget id";
        return false;
    }
    // "all" counts only after release and on its own: in "hold all" or "release all menu" it goes
    // through the loop below and is reported as an unknown widget.
    if (command.action == ScriptAction::Release && words.size() == 2 && words[1] == "all") {
        command.action = ScriptAction::ReleaseAll;
        return true;
    }
    for (size_t i = 1; i < words.size(); ++i) {
        if (!IsWidget(words[i])) {
            error = "unknown widget '" + words[i] + "' (menu, exit, up, down, add, minus or a widget id)";
            return false;
        }
        command.widgets.push_back(words[i]);
    }
    return true;
}

bool ParseValue(const std::vector<std::string>& words, ScriptCommand& command, std::string& error)
{
    const std::string& name = words[0];
    // Tested before `words[1]` is read in the cases below, as a command may come without an
    // argument.
    const bool given = words.size() == 2;
    bool valid = false;
    switch (command.action) {
    case ScriptAction::Speed:
    case ScriptAction::DayNight:
        valid = given && ParseNumber(words[1], command.number);
        if (!valid) error = name + " needs one number, such as " + name + " 0.5";
        break;
    case ScriptAction::Camera:
        valid = given && ParseInteger(words[1], command.integer);
        if (!valid) error = "camera needs one whole number, the camera mode";
        break;
    case ScriptAction::Vehicle:
        if (given && words[1] == "none") {
            // -1 stands for on foot, which is why a negative kind is refused below.
            command.integer = -1;
            valid = true;
        } else {
            valid = given && ParseInteger(words[1], command.integer) && command.integer >= 0;
        }
        if (!valid) error = "vehicle needs a vehicle kind (a whole number) or none";
        break;
    case ScriptAction::Cutscene:
        valid = words.size() == 1 || (given && (words[1] == "on" || words[1] == "off"));
        // A bare "cutscene" switches it on.
        command.on = words.size() == 1 || words[1] == "on";
        if (!valid) error = "cutscene takes on, off or nothing (on)";
        break;
    default:
        break;
    }
    return valid;
}

bool ParseCommand(const std::string& text, ScriptCommand& command, std::string& error)
{
    static const std::map<std::string, ScriptAction> actions = {
        {"hold", ScriptAction::Hold},
        {"release", ScriptAction::Release},
        {"speed", ScriptAction::Speed},
        {"camera", ScriptAction::Camera},
        {"cutscene", ScriptAction::Cutscene},
        {"daynight", ScriptAction::DayNight},
        {"vehicle", ScriptAction::Vehicle},
    };
    const std::vector<std::string> words = Words(text);
    if (words.empty()) {
        error = "no command after ':' (" + std::string(kCommands) + ")";
        return false;
    }
    const auto action = actions.find(words[0]);
    if (action == actions.end()) {
        error = "unknown command '" + words[0] + "' (" + kCommands + ")";
        return false;
    }
    // "release all" starts out as Release; ParseWidgets changes the action once it has seen the
    // argument.
    command.action = action->second;
    if (command.action == ScriptAction::Hold || command.action == ScriptAction::Release)
        return ParseWidgets(words, command, error);
    return ParseValue(words, command, error);
}

void Apply(const ScriptCommand& command, const WidgetIds& widgets, SessionState& state)
{
    std::vector<int> ids;
    for (const std::string& name : command.widgets) {
        int id = 0;
        // A word that is a number is the id itself; a name is looked up, and one without an id is
        // skipped.
        if (ParseInteger(name, id)) {
            ids.push_back(id);
        } else if (const auto found = widgets.find(name); found != widgets.end()) {
            ids.push_back(found->second);
        }
    }
    std::vector<int>& held = state.held;
    switch (command.action) {
    case ScriptAction::Hold:
        // Keeps the list ascending and free of duplicates: {3, 7} with "hold 7 5" becomes {3, 5,
        // 7}. Holding a widget twice therefore needs only one release.
        held.insert(held.end(), ids.begin(), ids.end());
        std::sort(held.begin(), held.end());
        held.erase(std::unique(held.begin(), held.end()), held.end());
        break;
    case ScriptAction::Release:
        for (int id : ids) held.erase(std::remove(held.begin(), held.end(), id), held.end());
        break;
    case ScriptAction::ReleaseAll:
        held.clear();
        break;
    case ScriptAction::Speed:
        state.speed = command.number;
        break;
    case ScriptAction::Camera:
        state.camera = command.integer;
        break;
    case ScriptAction::Cutscene:
        state.cutscene = command.on;
        break;
    case ScriptAction::DayNight:
        state.dayNight = command.number;
        break;
    case ScriptAction::Vehicle:
        state.vehicle = command.integer;
        break;
    }
}

} // namespace

const std::map<std::string, std::string>& ScriptWidgetKeys()
{
    static const std::map<std::string, std::string> keys = {
        {"menu", "Widget_Menu"},
        {"exit", "Widget_ExitMenu"},
        {"up", "Widget_Up"},
        {"down", "Widget_Down"},
        {"add", "Widget_Add"},
        {"minus", "Widget_Minus"},
    };
    return keys;
}

bool ParseSessionScript(const std::string& text, SessionScript& script, std::string& error)
{
    // After a failure the script still has the commands from before the bad line, so it is of use
    // only when this returns true.
    script.commands.clear();
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counts blank and comment lines as well, so that the number in a message matches the line
        // in the script.
        ++number;
        // Without a '#', find returns npos and substr keeps the whole line.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        ScriptCommand command;
        command.line = number;
        const size_t colon = line.find(':');
        std::string problem;
        if (colon == std::string::npos) {
            problem = "no ':' between the frames and the command, as in 'at 10: hold menu'";
        } else if (ParseFrames(Trim(line.substr(0, colon)), command, problem)) {
            // The result is not looked at: a failure shows in `problem`, so a parser that refuses
            // a command has to fill it, or the command is added.
            ParseCommand(line.substr(colon + 1), command, problem);
        }
        if (!problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        script.commands.push_back(command);
    }
    return true;
}

int LastScriptFrame(const SessionScript& script)
{
    int last = -1;
    // `last` is -1 for an open-ended command, so `first` has to be compared too: "at 50" alone
    // gives 50, and with "10-70" it is 70.
    for (const ScriptCommand& command : script.commands) last = std::max({last, command.first, command.last});
    return last;
}

bool CheckScriptFrames(const SessionScript& script, int frames, std::string& error)
{
    for (const ScriptCommand& command : script.commands) {
        const int last = std::max(command.first, command.last);
        // Frames count from 0: in a run of 60 frames, 59 passes and 60 is refused.
        if (last < frames) continue;
        error = "line " + std::to_string(command.line) + ": frame " + std::to_string(last) +
            " is past the run's last frame, " + std::to_string(frames - 1);
        return false;
    }
    return true;
}

SessionState StateAt(const SessionScript& script, const WidgetIds& widgets, int frame)
{
    // Points into the script's own list, which must not change while these are in use.
    std::vector<const ScriptCommand*> from;
    for (const ScriptCommand& command : script.commands) {
        if (command.last < 0 && command.first <= frame) from.push_back(&command);
    }
    // The sort has to be stable: of two commands for the same frame, the later line is applied
    // last and wins.
    std::stable_sort(from.begin(), from.end(),
        [](const ScriptCommand* a, const ScriptCommand* b) { return a->first < b->first; });
    SessionState state;
    for (const ScriptCommand* command : from) Apply(*command, widgets, state);
    // Ranges come second and so override the open-ended commands while they last. With "at 10:
    // speed 1" and "20-30: speed 2", frame 25 has speed 2 and frame 31 has 1 again, since the
    // state is built anew and the range no longer takes part.
    for (const ScriptCommand& command : script.commands) {
        if (command.last >= 0 && command.first <= frame && frame <= command.last)
            Apply(command, widgets, state);
    }
    return state;
}
