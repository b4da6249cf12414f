// lumenvista-play: the desktop world live in a window. The game stand-in runs the mod frame after
// frame in real time; the keyboard holds the menu's touch widgets and drives the player and the
// camera; a second game without the mod runs in step for the before/after view; the status bar
// shows what the frame costs, measured as the preview tool's --stats does.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assembled_programs.h"
#include "comparison.h"
#include "controls.h"
#include "images.h"
#include "ini_store.h"
#include "inputs.h"
#include "live_shaders.h"
#include "looks.h"
#include "mod_settings.h"
#include "options.h"
#include "outputs.h"
#include "panel.h"
#include "session_run.h"
#include "shader_check.h"
#include "standin_game.h"
#include "stats_table.h"
#include "stop.h"
#include "window.h"
#include "world.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char kUsage[] = R"(usage: lumenvista-play [options]

Runs the Lumenvista mod in the desktop world live, in a window: the built-in scene (or your
screenshot) with the mod's effects, its menu driven from the keyboard, the frame without the mod
beside it, and what each effect costs. It runs until the window is closed (or Ctrl+C). A shader
file edited while it runs shows at once; one that does not build shows its errors, by the file's
lines, and the last good one runs on.

  --settings INI    the mod's settings (morvek.Lumenvista.ini) [demo.ini beside this program];
                    each "Save Config" of the menu writes the output folder's copy and, as the
                    preview tool does, this file (through a link, keeping its owner), except
                    when it is read-only, was changed meanwhile, the demo settings or a preset
  --preset NAME     one of the named looks of desktop/presets/ as the settings (a save leaves
                    the preset as it is)
  --image PNG       a screenshot to post-process instead of the built-in 3-D scene
  --depth PNG       the screenshot's depth image (grey: black near, white far), same size
  --size WxH        screen size, 16 to 4096 each [the screenshot's size, else 960x540]
  --shaders DIR     the shader folder [the repository's shaders/]
  --no-mod          run without the mod: the game as it is
  --out DIR         the output folder, for screenshots and the mod's log [out]
  --help            this text

)";

// The options of the preview tool that mean the same here; the others are about a run of frames.
constexpr const char* kValueOptions[] = {
    "--settings", "--preset", "--image", "--depth", "--size", "--shaders", "--out"};
constexpr double kStatusSeconds = 0.5;       // between two updates of the cost line
constexpr double kMessageSeconds = 4.0;      // a message stays this long on the status bar
constexpr uint32_t kFirstFrameMs = 33;       // game time of the first frame
constexpr int kMinFrameMicroseconds = 16000; // at most about 60 frames a second

enum class Parsed { Run, Help, Error };

// What the name typed on the status bar is for.
enum class Naming { None, SaveAs, Preset };

Parsed ParsePlayOptions(int argc, char** argv, Options& options, std::string& error)
{
    std::vector<char*> passed = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") return Parsed::Help;
        const bool value =
            std::find(std::begin(kValueOptions), std::end(kValueOptions), name) != std::end(kValueOptions);
        if (!value && name != "--no-mod") {
            error = name.rfind("--", 0) == 0 ? "unknown option " + name : "unexpected argument " + name;
            return Parsed::Error;
        }
        passed.push_back(argv[i]);
        if (value && i + 1 < argc) passed.push_back(argv[++i]);
    }
    // The preview tool's parser checks the values.
    return ParseOptions(static_cast<int>(passed.size()), passed.data(), options, error) == ParseResult::Run
        ? Parsed::Run
        : Parsed::Error;
}

// The status bar's figures: frame times and the render thread's share of each effect, over
// kStatusSeconds.
struct Timing {
    Clock::time_point last, since;
    double frameTotal = 0, windowTotal = 0;
    int frames = 0;
    bool started = false;  // the first frame, which compiles the mod's programs, is behind
    bool measuring = true; // each effect's cost (T turns it off: frames then run unmeasured)
    std::string frameLine = "measuring...", costLine;
    bool measured = false; // costLine holds figures
};

struct Play {
    Options options;
    WorldPaths world;
    std::string settings;     // the file read
    std::string settingsText; // what it held at the start, or after the last save written into it
    SessionSetup setup;
    OutputFolder out;
    WidgetIds widgets;
    Drive drive;
    FrameView view = FrameView::WithMod;
    TapQueue taps;
    Timing timing;
    bool running = true;
    bool screenshot = false; // asked for in this frame
    bool closing = false;    // a close waits for the answer to kClosePrompt
    Naming naming = Naming::None;
    std::string name;
    uint32_t gameTime = 0;
    int saves = 0;        // the mod's saves seen, whether they succeeded or not
    std::string lostSave; // the latest save, when it failed: why
    std::string message;
    Clock::time_point messageUntil;
};

int Fail(const std::string& error)
{
    fprintf(stderr, "lumenvista-play: %s\n", error.c_str());
    return 1;
}

bool Prepare(Play& play, std::string& error)
{
    Options& o = play.options;
    if (!CheckPreset(o, play.world, error)) return false;
    play.settings = SettingsFileOf(o, play.world);
    std::string& text = play.settingsText;
    if (!ReadWholeFile(play.settings, text, error)) {
        error = "cannot read the settings file " + NamedPath(play.settings) + ": " + error;
        return false;
    }
    if (!CheckImages(o, error)) return false;
    if (o.withMod && !CheckFolder(play.world.mods, "mods folder", error)) return false;
    const std::string shaders = o.shaders.empty() ? play.world.shaders : o.shaders;
    if (!CheckFolder(shaders, "shader folder", error) || !play.out.Prepare(o.out, error)) return false;
    SessionSetup& s = play.setup;
    s.game = play.world.game;
    s.mods = o.withMod ? play.world.mods : "";
    s.folder = play.out.staging();
    s.width = o.width;
    s.height = o.height;
    s.frameMs = kFirstFrameMs;
    s.image = o.image;
    s.depth = o.depth;
    if (!MakeDataFolder(play.out.staging(), shaders, s.data, error)) return false;
    if (o.withMod && !CheckModPaths(o.out, s, shaders, error)) return false;
    if (WriteIntoFile(s.folder + kConfigFileName, text, error)) return true;
    error = "cannot copy the settings file '" + play.settings + "': " + error;
    return false;
}

void Say(Play& play, const std::string& message)
{
    printf("%s\n", message.c_str());
    fflush(stdout);
    play.message = message;
    play.messageUntil = Clock::now() + std::chrono::milliseconds(static_cast<int>(kMessageSeconds * 1000));
}

// "Save Config" writes the run's copy. As after a preview, the output folder gets it and the
// user's file is written from there; a save that failed writes neither.
void TakeSaves(Play& play)
{
    const ModSaveRecord saves = ModSaves();
    if (saves.saved + saves.failed == play.saves) return;
    play.saves = saves.saved + saves.failed;
    play.lostSave = saves.lastFailed ? saves.failure : "";
    if (saves.lastFailed) {
        Say(play, "Save Config failed (" + saves.failure + "): the settings files are as they were");
        return;
    }
    const std::string run = play.setup.folder + kConfigFileName;
    const std::string kept = play.out.folder() + "/" + kConfigFileName;
    std::error_code code;
    // Settings taken from the output folder itself are the user's file: written into, not replaced.
    const bool settingsInOut = fs::equivalent(play.settings, kept, code);
    std::string text, error;
    if (!settingsInOut && !(ReadWholeFile(run, text, error) && WriteIntoFile(kept, text, error))) {
        Say(play, "Save Config: cannot write the saved settings into '" + kept + "': " + error);
        return;
    }
    std::string message;
    if (SaveLookBack(play.settings, play.world, settingsInOut ? run : kept, play.settingsText, !settingsInOut,
            message))
        ReadWholeFile(play.settings, play.settingsText, error);
    Say(play, "Save Config: " + message);
}

void Screenshot(Play& play)
{
    char name[32];
    snprintf(name, sizeof name, "play-%04u.png", GameStandInFrameCount() - 1);
    std::string error;
    if (WritePng(play.out.staging() + name, WindowImage(), error) && play.out.Commit({name}, error)) {
        Say(play, "wrote " + (fs::path(play.options.out) / name).lexically_normal().string());
    } else {
        Say(play, error);
    }
}

std::string DriveText(const Play& play)
{
    const SessionState& s = play.drive.state;
    char text[160];
    snprintf(text, sizeof text, "%s, speed %.1f | camera mode %d | %s%s | ",
        s.vehicle < 0 ? "on foot" : "in a car", s.speed, s.camera, s.dayNight > 0.5f ? "night" : "day",
        s.cutscene ? " | cutscene" : "");
    const char* views[] = {"B: with the mod", "B: with the mod left of the line, without it right (drag it)",
        "B: without the mod"};
    return text + std::string(play.options.withMod ? views[static_cast<int>(play.view)] : "without the mod");
}

SessionState FrameState(const Play& play, const std::vector<SDL_Scancode>& tapped)
{
    SessionState state = play.drive.state;
    for (const std::string& name : HeldWidgets(SDL_GetKeyboardState(nullptr), tapped)) {
        const auto id = play.widgets.find(name);
        if (id != play.widgets.end()) state.held.push_back(id->second);
    }
    std::sort(state.held.begin(), state.held.end());
    state.held.erase(std::unique(state.held.begin(), state.held.end()), state.held.end());
    return state;
}

ComparisonStep StepOf(const Play& play, uint32_t frameMs)
{
    const SessionState& s = play.drive.state;
    return ComparisonStep{GameStandInFrameCount(), play.gameTime, frameMs, play.drive.x, play.drive.z,
        play.drive.yaw, s.speed, s.dayNight, s.vehicle, s.camera, static_cast<uint8_t>(s.cutscene ? 1 : 0)};
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void PrintStart(const Play& play)
{
    const Options& o = play.options;
    printf("Lumenvista play: %s at %dx%d%s, running\n%s",
        o.image.empty() ? "the built-in scene" : o.image.c_str(), o.width, o.height,
        o.withMod ? (", settings '" + play.settings + "'").c_str() : ", without the mod", KeyHelp());
    fflush(stdout);
}

constexpr const char kClosePrompt[] =
    "The settings changed since the last \"Save Config\": Enter saves them and closes, Delete closes "
    "without them, Esc goes on";

// A close ends the window, unless the mod holds settings it has not saved: the window then asks.
void Close(Play& play)
{
    if (!ModSettingsChanged()) {
        play.running = false;
        return;
    }
    play.closing = true;
    Say(play, kClosePrompt);
}

// The answer to the close's question, by key; true when the key was one.
bool AnswerClose(Play& play, SDL_Scancode key)
{
    switch (key) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        SaveModSettings();
        TakeSaves(play);
        play.running = false;
        break;
    case SDL_SCANCODE_DELETE:
        Say(play, "closed without the changed settings");
        play.running = false;
        break;
    case SDL_SCANCODE_ESCAPE:
        Say(play, "going on; the changed settings are not saved");
        break;
    default:
        return false;
    }
    play.closing = false;
    return true;
}

// "Save as": the settings as the mod holds them into a new file, which from then on is the one
// that "Save Config" writes. It starts as the run's copy, with the last saved settings; the mod's
// unsaved changes then reach it as a "Save Config" does. The demo, a preset and a file that is
// there already are refused.
void SaveAs(Play& play, std::string path)
{
    if (fs::path(path).extension().empty()) path += ".ini";
    std::error_code code;
    std::string text, error;
    if (IsShippedLook(path, play.world) || fs::exists(path, code)) {
        Say(play,
            "save as: " + NamedPath(path) + " is there already (or ships with the world): give another name");
        return;
    }
    if (!ReadWholeFile(play.setup.folder + kConfigFileName, text, error) ||
        !WriteIntoFile(path, text, error)) {
        Say(play, "save as: cannot write " + NamedPath(path) + ": " + error);
        return;
    }
    play.settings = path;
    play.settingsText = text;
    if (ModSettingsChanged()) {
        SaveModSettings();
        TakeSaves(play);
    }
    Say(play, "saved as " + NamedPath(path) + "; Save Config writes it from now on");
}

// The number the settings file holds for `def`: its default when the file names no value, a
// toggle on for any non-zero number, text as a number would not read.
float ValueOf(const IniDocument& document, const SettingDef& def)
{
    const std::string* value = FindIniValue(document, def.section, def.key);
    if (value == nullptr) return def.defaultValue;
    if (def.kind == SettingKind::Float) return strtof(value->c_str(), nullptr);
    const long number = strtol(value->c_str(), nullptr, 10);
    return def.kind == SettingKind::Bool ? (number != 0 ? 1.0f : 0.0f) : static_cast<float>(number);
}

// The preset's look into the mod's settings, as the panel sets them: not saved until a "Save
// Config", and the preset's file only read.
void LoadPreset(Play& play, const std::string& name)
{
    if (!ModSettingsSeen()) {
        Say(play, "load preset: the mod's settings cannot be seen");
        return;
    }
    const std::vector<std::string> names = PresetNames(play.world);
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        Say(play, "load preset: there is no preset '" + name + "'");
        return;
    }
    IniDocument document;
    std::string error;
    const std::string file = PresetFile(play.world, name);
    if (!LoadIniFile(file, document, error)) {
        Say(play, "load preset: cannot read " + NamedPath(file) + ": " + error);
        return;
    }
    std::vector<float> values(kEffectSettingCount);
    for (int i = 0; i < kEffectSettingCount; ++i) values[i] = ValueOf(document, ModSettingDef(i));
    if (!SetEverySetting(values)) {
        Say(play, "load preset: the menu is open: close it (Esc) first");
        return;
    }
    Say(play, "loaded the preset " + name + " (not saved: Save Config saves it into your settings file)");
}

// Typing a name on the status bar: Enter takes it, Esc gives up.
void TakeNameEvent(Play& play, const SDL_Event& event)
{
    if (event.type == SDL_TEXTINPUT) play.name += event.text.text;
    if (event.type != SDL_KEYDOWN) return;
    const SDL_Scancode key = event.key.keysym.scancode;
    if (key == SDL_SCANCODE_BACKSPACE && !play.name.empty()) play.name.pop_back();
    if (key != SDL_SCANCODE_RETURN && key != SDL_SCANCODE_KP_ENTER && key != SDL_SCANCODE_ESCAPE) return;
    const Naming naming = play.naming;
    play.naming = Naming::None;
    SDL_StopTextInput();
    if (key == SDL_SCANCODE_ESCAPE || play.name.empty()) return;
    if (naming == Naming::SaveAs)
        SaveAs(play, play.name);
    else
        LoadPreset(play, play.name);
}

std::string PresetList(const Play& play)
{
    std::string list;
    for (const std::string& name : PresetNames(play.world)) list += (list.empty() ? "" : ", ") + name;
    return list;
}

void AskName(Play& play, Naming naming)
{
    play.naming = naming;
    play.name.clear();
    SDL_StartTextInput();
    Say(play,
        naming == Naming::SaveAs
            ? "save as: type the new file's name, then Enter (Esc gives up)"
            : "load preset: type its name (" + PresetList(play) + "), then Enter (Esc gives up)");
}

// One window event: a close, the window's own (a resize, the split dragged), or a key.
void TakeEvent(Play& play, const SDL_Event& event)
{
    if (event.type == SDL_QUIT) Close(play);
    if (play.naming != Naming::None) return TakeNameEvent(play, event);
    if (!play.closing && play.options.withMod && TakePanelEvent(event)) return;
    if (TakeWindowEvent(event) || event.type != SDL_KEYDOWN) return;
    const SDL_Scancode key = event.key.keysym.scancode;
    if (play.closing && AnswerClose(play, key)) return;
    if ((key == SDL_SCANCODE_S || key == SDL_SCANCODE_O) && (event.key.keysym.mod & KMOD_CTRL) != 0 &&
        play.options.withMod)
        return AskName(play, key == SDL_SCANCODE_S ? Naming::SaveAs : Naming::Preset);
    if (event.key.repeat == 0 && IsWidgetKey(key)) play.taps.Push(key);
    switch (PressKey(key, event.key.repeat != 0, play.drive)) {
    case WindowAction::BeforeAfter:
        if (play.options.withMod) play.view = static_cast<FrameView>((static_cast<int>(play.view) + 1) % 3);
        break;
    case WindowAction::Screenshot:
        play.screenshot = true;
        break;
    case WindowAction::Measuring:
        play.timing.measuring = !play.timing.measuring;
        GameStandInMeasureShaderTimes(play.timing.measuring && play.timing.started);
        play.timing.costLine = play.timing.measuring ? "measuring..." : "measuring off (T turns it on)";
        play.timing.measured = false;
        break;
    case WindowAction::None:
        break;
    }
}

// The events that came, also while the window waits for the frame without the mod: false once
// the window is to close.
bool TakeEvents(Play& play)
{
    for (SDL_Event event; SDL_PollEvent(&event) != 0;) TakeEvent(play, event);
    return play.running && !StopRequested();
}

// The game time the frame takes: the real time since the last one, so that holds and the menu's
// waits last as on a phone; the first frame a fixed one.
uint32_t FrameTime(Play& play, Clock::time_point start)
{
    Timing& t = play.timing;
    const auto frameMs = !t.started ? kFirstFrameMs
                                    : static_cast<uint32_t>(std::clamp(Milliseconds(start - t.last), 1.0,
                                          static_cast<double>(kMaxFrameMs)));
    t.last = start;
    return frameMs;
}

// The game's frame with what the keys hold, and the frame without the mod in step when it is shown;
// that one, or null.
const uint8_t* RunFrame(Play& play, uint32_t frameMs)
{
    MoveCamera(SDL_GetKeyboardState(nullptr), static_cast<float>(frameMs) / 1000.0f, play.drive);
    play.gameTime += frameMs;
    GameStandInSetFrameTime(frameMs);
    GameStandInSetCameraView(play.drive.x, play.drive.z, play.drive.yaw);
    const SessionState state = FrameState(play, play.taps.Take(play.gameTime));
    const auto held = [&](const char* widget) {
        const auto id = play.widgets.find(widget);
        return id != play.widgets.end() &&
            std::binary_search(state.held.begin(), state.held.end(), id->second);
    };
    NoteMenuWidgets(held("menu"), held("exit"));
    ApplySessionState(state);
    const bool compare = play.view != FrameView::WithMod;
    const auto waiting = [&play] { return TakeEvents(play); };
    if (compare) RequestComparisonFrame(StepOf(play, frameMs), waiting);
    ReloadChangedShader();
    GameStandInRunFrames(1);
    TakeSaves(play);
    if (const std::string reloaded = TakeShaderReload(); !reloaded.empty()) {
        Say(play, reloaded);
        for (const std::string& line : ShaderErrors()) fprintf(stderr, "lumenvista-play: %s\n", line.c_str());
    }
    const uint8_t* without = compare ? ComparisonFrame(waiting) : nullptr;
    if (compare && without == nullptr) play.view = FrameView::WithMod;
    return without;
}

// The measured figures of the last kStatusSeconds into the status bar's lines. The first frame
// compiles the mod's programs: the measurement starts after it.
void UpdateTiming(Play& play)
{
    Timing& t = play.timing;
    if (!t.started) {
        PrintStart(play);
        GameStandInMeasureShaderTimes(t.measuring);
        t.started = true;
    } else if (Milliseconds(Clock::now() - t.since) < kStatusSeconds * 1000) {
        return;
    } else {
        char text[96];
        snprintf(text, sizeof text, "frame %.1f ms (%.0f a second), the window's part %.2f ms",
            t.frameTotal / t.frames, 1000.0 * t.frames / Milliseconds(Clock::now() - t.since),
            t.windowTotal / t.frames);
        t.frameLine = text;
        if (t.measuring) {
            t.costLine =
                StatsLine(MeasuredShaderTimes(t.frames), ProgramFilesOfLog(play.setup.folder + kLogFileName));
            t.measured = true;
            GameStandInMeasureShaderTimes(true);
        }
    }
    t.frames = 0;
    t.frameTotal = t.windowTotal = 0;
    t.since = Clock::now();
}

void Loop(Play& play)
{
    while (TakeEvents(play)) {
        const Clock::time_point start = Clock::now();
        const uint8_t* without = RunFrame(play, FrameTime(play, start));
        if (!play.running) break;

        const Clock::time_point shown = Clock::now();
        if (play.options.withMod) SetPanel(PanelPixels(), kPanelWidth);
        ShowFrame(GameStandInLastFrame(nullptr, nullptr), without, play.view);
        play.timing.windowTotal += Milliseconds(Clock::now() - shown);
        if (play.screenshot) Screenshot(play);
        play.screenshot = false;
        play.timing.frameTotal += Milliseconds(Clock::now() - start);
        ++play.timing.frames;
        UpdateTiming(play);

        const bool message = !play.message.empty() && Clock::now() < play.messageUntil;
        std::vector<std::string> status = {play.timing.frameLine, play.timing.costLine};
        status.insert(status.end(), ShaderErrors().begin(), ShaderErrors().end());
        const std::string naming = play.naming == Naming::SaveAs
            ? "save the settings as: " + play.name + "_  (Enter saves, Esc gives up)"
            : "load the preset (" + PresetList(play) + "): " + play.name + "_  (Enter loads, Esc gives up)";
        status.emplace_back(play.naming != Naming::None ? naming
                : play.closing                          ? kClosePrompt
                : message                               ? play.message
                                                        : DriveText(play));
        SetStatus(status);
        const auto spent =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        if (spent < kMinFrameMicroseconds)
            SDL_Delay(static_cast<uint32_t>((kMinFrameMicroseconds - spent) / 1000));
    }
}

int Run(Play& play)
{
    std::string error;
    if (!Prepare(play, error)) return Fail(error);
    // Forked while this process has no other thread: a lock that a thread held at the fork (the
    // dynamic loader's, the allocator's) would stay locked in the child for ever. The stop watch
    // and the window's threads come after it.
    if (play.options.withMod && !StartComparison(play.setup, error)) return Fail(error);
    StartStopWatch();
    if (!OpenWindow(play.options.width, play.options.height, error)) {
        StopComparison();
        return Fail(error);
    }
    if (!StartWorld(play.setup, error)) {
        CloseWindow();
        StopComparison();
        return Fail(error);
    }
    play.widgets = ReadWidgetIds(play.setup.folder + kConfigFileName);
    if (play.options.withMod)
        WatchShaders(play.options.shaders.empty() ? play.world.shaders : play.options.shaders,
            ShownShaderFolder(play.options.shaders, play.world.shaders), play.setup.folder + kLogFileName);
    ModLibrary mod;
    const bool found = play.options.withMod && FindModLibrary(play.world.mods, kModId, mod);
    if (play.options.withMod && !(found && FindModSettings(mod)))
        fprintf(stderr,
            "lumenvista-play: the mod's settings cannot be seen: a close will not ask to save them\n");
    if (found && !FindAssembledPrograms(mod))
        fprintf(stderr,
            "lumenvista-play: the mod's fast-path programs cannot be seen: an edit to a file of one shows "
            "there at the next start\n");
    Loop(play);
    if (play.timing.measured)
        printf("the last measurement: %s; %s\n", play.timing.frameLine.c_str(), play.timing.costLine.c_str());
    GameStandInShutdown();
    CloseWindow();
    StopComparison();
    if (play.options.withMod && play.out.Commit({kLogFileName}, error))
        printf("the mod's log: %s\n",
            (fs::path(play.options.out) / kLogFileName).lexically_normal().string().c_str());
    if (!play.lostSave.empty())
        return Fail("the last Save Config failed (" + play.lostSave + "): what it saved is lost");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The first stop signal closes the window after the frame it is in, a second ends the process.
    BlockStopSignals();
    Play play;
    std::string error;
    switch (ParsePlayOptions(argc, argv, play.options, error)) {
    case Parsed::Help:
        printf("%s%s", kUsage, KeyHelp());
        return 0;
    case Parsed::Error:
        fprintf(stderr, "lumenvista-play: %s\nusage: lumenvista-play [options] (--help lists them)\n",
            error.c_str());
        return 2;
    case Parsed::Run:
        break;
    }
    play.world = FindWorld();
    // A game without the mod that has stopped must not stop the window.
    signal(SIGPIPE, SIG_IGN);
    return Run(play);
}
