/*
 * Turns the command line into an Options record, and the text of --save into the set of frame
 * numbers to write. ParseOptions walks argv, lets WrittenOut vet each name before getopt_long sees
 * it, and has TakeOption store or check the value; combinations and the save list are judged last,
 * when the order of the options no longer matters. A save list takes two stages, since "last" has
 * no number until the run's length is known: ParseSaveList keeps it symbolic and SaveListFrames
 * resolves it. The scan uses getopt's global variables, so two parses must not overlap.
 */
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// The limits and defaults in this text are typed by hand, not built from the constants: 16 to 4096
// repeats kMinSize and kMaxSize, 960x540 the default size, 1000 ms kMaxFrameMs, and 0-last:30,last
// kDefaultSaveList. Change both together.
constexpr const char kUsage[] = R"(usage: lumenvista-preview [options]

Runs the Lumenvista mod in the desktop world (the game stand-in, drawing with real OpenGL ES)
and writes what it drew. With no options it renders a short demo of the built-in scene with a
few effects on (demo.ini) and writes its frames, a before/after image, the mod's log and its
settings file into ./out/. Each option's default is in brackets.

What to show:
  --image PNG       a screenshot to post-process instead of the built-in 3-D scene, stretched
                    over the screen (the game's HUD is left out: a screenshot has its own)
                    [the built-in scene]
  --depth PNG       the screenshot's depth, for depth of field: a grey PNG of the same size (8
                    or 16 bits, black near, white far); a colour PNG is refused
                    [everything far]
  --size WxH        screen size, 16 to 4096 each [the screenshot's size, else 960x540]
  --frames N        frames to run, 1 to 100000 [90; with --script, the script's last frame and
                    30 more, at least 90]
  --frame-ms N      game time per frame, 1 to 1000 ms [33]

How the mod is set up:
  --settings INI    the mod's settings, a regular file in the format the phone's loader keeps
                    (morvek.Lumenvista.ini); keys left out get their defaults. The run works on
                    a copy; a save through the menu's "Save Config" replaces this file whole
                    (through a link, the file it names, keeping its owner), except when it is
                    read-only, was changed during the run, the demo settings or a preset
                    [demo.ini beside the tool]
  --preset NAME     one of the named looks of desktop/presets/ (subtle, cinematic, night-drive,
                    performance, ...) as the settings; a save leaves it as it is
  --script FILE     a session script: touches, speed, vehicle, camera mode, cutscene, day/night
                    (below) [the player does nothing]
  --shaders DIR     the shader folder [the repository's shaders/]
  --mods DIR        the mods folder [mods/ beside the tool (the mod as built)]
  --no-mod          run without the mod: the game as it is

What to write, into the output folder (files of the same name are replaced):
  --out DIR         the output folder; the mod's shader and log paths in it must stay within
                    its 255 characters [out]
  --save LIST       frames to write as frame-NNNN.png: numbers (12), ranges (10-20), ranges
                    with a step (0-last:30), last, all or none, comma-separated, each within the
                    run [0-last:30,last]
  --no-compare      no before-after.png (it takes a second run, without the mod)
  --stats           print each effect's share of the render-thread time per frame, with the
                    mod's own GPU timer figures beside it, and write the table as stats.csv
                    (the run without the mod then waits until it is done)
  --help            this text

Besides the frames: before-after.png (the last frame without and with the mod),
morvek.Lumenvista.log (the mod's log), morvek.Lumenvista.ini (the settings as they are at
the end of the run) and, with --stats, stats.csv.

Session script: one command per line; '#' starts a comment; frames count from 0.
  at 10: hold menu      from frame 10 on: hold the menu widget (until released)
  10-70: hold add       during frames 10 to 70 only
  at 120: release all   let go of the widgets named, or of all
  at 100: speed 1.0     the player's speed
  at 0: camera 1        the camera mode
  20-40: cutscene       a cutscene runs (or: at 20: cutscene on, at 40: cutscene off)
  at 0: daynight 0.8    the day/night balance, 0 day to 1 night
  at 0: vehicle 0       the player sits in a vehicle of that kind, 0 a car (vehicle none: on foot)
Widgets are menu, exit, up, down, add, minus (the ids of the settings' [Menu] section) or a
widget id. In the menu: menu opens it, exit closes it, up and down move the cursor, add opens
the selected page, raises a number (faster the longer it is held), flips a toggle or saves;
minus lowers a number, flips a toggle or, on a page's header, goes back to the main page.
Example: desktop/preview/examples/bloom_session.txt in the repository.

A mistake in the options or in the script stops the run before it starts. Exit status: 0 done,
1 a problem (the message names it: a shader that failed, a save through the menu that was lost or
could not reach the settings file), 2 a wrong option, 128 + the signal when SIGINT or SIGTERM
stopped the run, which then writes nothing (a second signal ends it at once).
)";

// Accepts text only when strtol used up the whole of it: "12x" stops at the x and is refused, and
// empty text needs its own test because strtol turns it into 0 with nothing left over. Leading
// blanks and a sign pass, as strtol takes them. `value` is overwritten even on failure.
bool ParseInteger(const char* text, long minimum, long maximum, long& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    value = strtol(text, &end, 10);
    return text[0] != '\0' && *end == '\0' && errno == 0 && value >= minimum && value <= maximum;
}

bool ParseSize(const char* text, Options& options, std::string& error)
{
    // The first x splits the text: "960x540" gives "960" and "540", while "1x2x3" leaves "2x3" for
    // the height, which ParseInteger refuses.
    const char* times = strchr(text, 'x');
    long width = 0, height = 0;
    const std::string range = " must be " + std::to_string(kMinSize) + " to " + std::to_string(kMaxSize);
    if (times == nullptr) {
        error = std::string("--size ") + text + ": write the size as WIDTHxHEIGHT, such as 960x540";
        return false;
    }
    const std::string widthText(text, times);
    // The full range of long is let through so that a well-formed size such as 8x540 gets the
    // message about the limits below, not the one about the format.
    if (!ParseInteger(widthText.c_str(), LONG_MIN, LONG_MAX, width) ||
        !ParseInteger(times + 1, LONG_MIN, LONG_MAX, height)) {
        error = std::string("--size ") + text + ": write the size as WIDTHxHEIGHT, such as 960x540";
        return false;
    }
    if (width < kMinSize || width > kMaxSize || height < kMinSize || height > kMaxSize) {
        error = std::string("--size ") + text + ": the width and the height" + range;
        return false;
    }
    // Stored only once both halves have passed, so a refused size leaves the options as they were.
    options.width = static_cast<int>(width);
    options.height = static_cast<int>(height);
    return true;
}

// A frame number of a --save list; "last" is kLastFrame.
bool ParseFrameText(const std::string& text, int& frame)
{
    if (text == "last") {
        frame = kLastFrame;
        return true;
    }
    // The minimum of 0 keeps a typed number from being taken for kLastFrame, which is -1.
    long value = 0;
    if (!ParseInteger(text.c_str(), 0, INT_MAX, value)) return false;
    frame = static_cast<int>(value);
    return true;
}

// False when `text` is not an item of a --save list.
bool ParseSaveItem(const std::string& text, SaveItem& item)
{
    // These defaults already describe "all": from frame 0 to the run's last, step 1.
    item = {text, 0, kLastFrame, 1};
    if (text == "all") return true;
    const size_t dash = text.find('-'), colon = text.find(':');
    // A single frame is a range of one. A step needs a range: "12:5" has no dash, so the whole
    // text is read as a number and fails at the colon.
    if (dash == std::string::npos) {
        const bool valid = ParseFrameText(text, item.first);
        item.last = item.first;
        return valid;
    }
    // For "10-20:5" the dash is at 2 and the colon at 5, so the middle part is 5 - 2 - 1 = 2
    // characters, "20". The order of the tests matters: with a colon before the dash, as in
    // "1:2-3", the first part "1:2" fails before that length is computed.
    return ParseFrameText(text.substr(0, dash), item.first) &&
        ParseFrameText(
            text.substr(dash + 1, colon == std::string::npos ? colon : colon - dash - 1), item.last) &&
        (colon == std::string::npos || ParseInteger(text.c_str() + colon + 1, 1, INT_MAX, item.step));
}

// In a run of 90 frames kLastFrame becomes 89; other numbers pass through unchecked.
int FrameIn(int frame, int frames) { return frame == kLastFrame ? frames - 1 : frame; }

// False with the problem in `error`, which names no list.
bool CheckSaveItem(const SaveItem& item, int frames, std::string& error)
{
    const int first = FrameIn(item.first, frames), last = FrameIn(item.last, frames);
    // Once the ends are in order, testing `last` alone bounds both. The resolved numbers are
    // compared, so in a run of 40 frames "50-last" becomes 50 to 39 and is refused here.
    if (last < first) {
        error = "the range '" + item.text + "' ends before it starts";
        return false;
    }
    if (last >= frames) {
        error = "'" + item.text + "' names frame " + std::to_string(last) + ", past the run's last frame, " +
            std::to_string(frames - 1);
        return false;
    }
    return true;
}

// Options without a short letter start at 256, above any character, so they cannot collide with
// the characters getopt_long itself returns. kHelp is the letter h, which gives -h and --help the
// same code.
enum OptionCode {
    kHelp = 'h',
    kMissingValue = ':',
    kStats = 256,
    kNoCompare,
    kNoMod,
    kImage,
    kDepth,
    kSettings,
    kPreset,
    kScript,
    kSave,
    kOut,
    kShaders,
    kMods,
    kFrames,
    kFrameMs,
    kSize,
};

// The null third field makes getopt_long return the code in the fourth. The row of zeros ends both
// its search and the loop in WrittenOut, so it must stay last.
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"stats", no_argument, nullptr, kStats},
    {"no-compare", no_argument, nullptr, kNoCompare},
    {"no-mod", no_argument, nullptr, kNoMod},
    {"image", required_argument, nullptr, kImage},
    {"depth", required_argument, nullptr, kDepth},
    {"settings", required_argument, nullptr, kSettings},
    {"preset", required_argument, nullptr, kPreset},
    {"script", required_argument, nullptr, kScript},
    {"save", required_argument, nullptr, kSave},
    {"out", required_argument, nullptr, kOut},
    {"shaders", required_argument, nullptr, kShaders},
    {"mods", required_argument, nullptr, kMods},
    {"frames", required_argument, nullptr, kFrames},
    {"frame-ms", required_argument, nullptr, kFrameMs},
    {"size", required_argument, nullptr, kSize},
    {nullptr, 0, nullptr, 0},
};

// getopt_long also takes abbreviations, --name=value, grouped short options and "--"; the tool
// takes each option written out in full, its value as the next argument.
bool WrittenOut(const char* text)
{
    if (strcmp(text, "-h") == 0) return true;
    if (strncmp(text, "--", 2) != 0) return false;
    // The full comparison is what refuses "--sta" and "--size=960x540"; a bare "--" leaves an
    // empty name, which no row has.
    for (const option* known = kLongOptions; known->name != nullptr; ++known)
        if (strcmp(text + 2, known->name) == 0) return true;
    return false;
}

// The value of a number option, 1 to `maximum`; false with `error` saying what it counts.
bool ParseCount(
    const char* name, const char* value, long maximum, const char* what, long& count, std::string& error)
{
    if (ParseInteger(value, 1, maximum, count)) return true;
    error = std::string(name) + " " + value + ": give " + what + ", 1 to " + std::to_string(maximum);
    return false;
}

// An option with its value; false with `error` when the value is not one it takes.
bool TakeOption(int code, const char* value, Options& options, std::string& saveText, std::string& error)
{
    // There is no default case: ParseOptions deals with help and a missing value itself, and
    // WrittenOut has already stopped unknown names. An option given twice keeps its last value. A
    // new row in kLongOptions needs a case here, or it is accepted and ignored.
    long parsed = 0;
    switch (code) {
    case kStats:
        options.stats = true;
        break;
    case kNoCompare:
        options.compare = false;
        break;
    case kNoMod:
        options.withMod = false;
        break;
    case kImage:
        options.image = value;
        break;
    case kDepth:
        options.depth = value;
        break;
    case kSettings:
        options.settings = value;
        break;
    case kPreset:
        options.preset = value;
        break;
    case kScript:
        options.script = value;
        break;
    case kSave:
        // Kept as text for now, because a --frames or --script later on the line changes what the
        // list is checked against.
        saveText = value;
        break;
    case kOut:
        options.out = value;
        break;
    case kShaders:
        options.shaders = value;
        break;
    case kMods:
        options.mods = value;
        break;
    case kSize:
        return ParseSize(value, options, error);
    case kFrames:
        if (!ParseCount("--frames", value, kMaxFrames, "a number of frames", parsed, error)) return false;
        options.frames = static_cast<int>(parsed);
        // Tells a typed --frames 90 from the default 90, which a script may raise.
        options.framesGiven = true;
        break;
    case kFrameMs:
        if (!ParseCount("--frame-ms", value, kMaxFrameMs, "milliseconds", parsed, error)) return false;
        options.frameMs = static_cast<uint32_t>(parsed);
        break;
    }
    return true;
}

} // namespace

const char* UsageText() { return kUsage; }

int RunFrameCount(const Options& options, const SessionScript& script)
{
    // Frames count from 0, hence the + 1: a script ending at frame 120 gives 120 + 1 + 30 = 151
    // frames, while one ending at 10 gives 41, raised to the default 90. A negative last frame
    // leaves the default alone.
    const int last = LastScriptFrame(script);
    if (options.framesGiven || last < 0) return options.frames;
    return std::min(std::max(options.frames, last + 1 + kFramesAfterScript), kMaxFrames);
}

bool ParseSaveList(const std::string& text, int frames, SaveList& list, std::string& error)
{
    // Starts the list afresh, so nothing from an earlier parse remains. A doubled comma makes an
    // empty item, which is refused; a trailing comma makes none and passes.
    list = {text, {}};
    std::istringstream items(text);
    for (std::string written; std::getline(items, written, ',');) {
        // Adds nothing but cancels nothing either: "none,5" still saves frame 5.
        if (written == "none") continue;
        SaveItem item;
        std::string problem;
        if (!ParseSaveItem(written, item)) {
            problem = "'" + written +
                "' is not a frame, a range (10-20), a range with a step (0-last:30), last, all or none";
        } else if (CheckSaveItem(item, frames, problem)) {
            // Stored with kLastFrame unresolved, so the same list can later be applied to a run of
            // another length.
            list.items.push_back(item);
            continue;
        }
        // Reached by both kinds of bad item; a good one has already gone on to the next.
        error = "--save " + list.text + ": " + problem;
        return false;
    }
    return true;
}

bool SaveListFrames(const SaveList& list, int frames, std::set<int>& saved, std::string& error)
{
    // Checked again because the list may have been parsed against a longer run than this one. On
    // failure `saved` keeps the frames of the items before the bad one.
    for (const SaveItem& item : list.items) {
        std::string problem;
        if (!CheckSaveItem(item, frames, problem)) {
            error = "--save " + list.text + ": " + problem;
            return false;
        }
        // The set drops repeats and sorts: "0-last:30,last" in a run of 90 gives 0, 30, 60 and 89,
        // and in a run of 91 the frame 90 named by both items is kept once.
        const int last = FrameIn(item.last, frames);
        // 64 bits: a step up to INT_MAX past the last frame still ends the loop.
        for (int64_t frame = FrameIn(item.first, frames); frame <= last; frame += item.step)
            saved.insert(static_cast<int>(frame));
    }
    return true;
}

bool ParseSaveList(const std::string& text, int frames, std::set<int>& saved, std::string& error)
{
    SaveList list;
    return ParseSaveList(text, frames, list, error) && SaveListFrames(list, frames, saved, error);
}

ParseResult ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    // The default goes through the same parser as a typed list, so in a run of one frame it still
    // yields a valid list, frame 0.
    std::string saveText = kDefaultSaveList;
    opterr = 0; // the messages are the tool's
    optind = 0; // a fresh scan: the tests and the play window parse more than one command line
    // `at` starts at 1 because optind is still 0 until the first call; after that optind points
    // past the option and its value, so values are not put through WrittenOut.
    for (int at = 1; at < argc; at = optind) {
        const std::string name = argv[at];
        if (!WrittenOut(argv[at])) {
            error = name.rfind("--", 0) == 0 ? "unknown option " + name : "unexpected argument " + name;
            return ParseResult::Error;
        }
        // The "+" stops getopt_long from reordering argv, which would put `at` out of step with
        // it. The ":" makes it report a missing value as kMissingValue rather than as an unknown
        // option.
        const int code = getopt_long(argc, argv, "+:h", kLongOptions, nullptr);
        // Ends the parse at once: what follows is not looked at, though a mistake before it has
        // already been reported.
        if (code == kHelp) return ParseResult::Help;
        // optarg is null for options without a value. An empty value counts as missing, since an
        // empty string in Options means the option was not given.
        if (code == kMissingValue || (optarg != nullptr && optarg[0] == '\0')) {
            error = name + " needs a value";
            return ParseResult::Error;
        }
        if (!TakeOption(code, optarg, options, saveText, error)) return ParseResult::Error;
    }
    // Tested after the loop so that the two options may come in either order.
    if (!options.settings.empty() && !options.preset.empty()) {
        error = "give one of --settings and --preset: both name the settings to run with";
        return ParseResult::Error;
    }
    if (!options.depth.empty() && options.image.empty()) {
        error = "--depth needs --image: it is the depth of a screenshot";
        return ParseResult::Error;
    }
    // With a script and no --frames, the run's length is known once the script is read: the list
    // is checked against the longest run here and against the run's length then.
    const int frames = options.framesGiven || options.script.empty() ? options.frames : kMaxFrames;
    // With the default 90 frames and no script, "--save 200" is refused here; with a script it
    // passes, and SaveListFrames must settle it against the real length.
    if (!ParseSaveList(saveText, frames, options.save, error)) return ParseResult::Error;
    return ParseResult::Run;
}
