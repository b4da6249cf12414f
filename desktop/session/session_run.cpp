#include "session_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "aml_standin.h"
#include "ini_store.h"
#include "progress.h"
#include "renderer/render_thread/render_commands.h"
#include "standin_game.h"
#include "stop.h"
#include "world.h"

namespace {

constexpr int kFramesPerStep = 10; // between two looks at the progress bar

bool Load(const SessionSetup& setup, std::string& error)
{
    const AmlStandInOptions load{setup.game.c_str(), setup.mods.empty() ? nullptr : setup.mods.c_str(),
        setup.data.c_str(), setup.folder.c_str(), setup.folder.c_str()};
    if (!AmlStandInLoad(&load)) {
        error = "the desktop world did not load (see the messages above)";
        return false;
    }
    // Without this check a wrong folder would give a run that looks like one without the mod.
    if (!setup.mods.empty() && AmlStandInModCount() == 0) {
        error = "no mod in the mods folder '" + setup.mods + "'";
        return false;
    }
    return true;
}

// The first frame after `frame` at which the script may change what is set, a frame is to be
// written or the statistics start: the frames up to it run in one go, reading back only the last.
int NextStop(const SessionSetup& setup, int frame, int statsStart)
{
    // With nothing else to stop for, a run of 25 frames goes 0, 10, 20, 25. As long as `frame` is
    // below the run's length, the result is larger than `frame`, so the caller's loop moves on.
    int next = std::min(setup.frames, frame + kFramesPerStep);
    for (const ScriptCommand& command : setup.script.commands) {
        // A range takes effect at its first frame and ends at the one after its last: 13-17 stops
        // a run at 13 and at 18. An open-ended command has `last` -1, which gives 0 here and so is
        // no stop after any frame.
        for (int change : {command.first, command.last + 1}) {
            if (change > frame && change < next) next = change;
        }
    }
    // A frame to be written has to be the last of its batch. With 14 saved and `frame` 10, the
    // batch ends before 15; if `frame` itself is saved, the batch is one frame long.
    const auto saved = setup.saved.lower_bound(frame);
    if (saved != setup.saved.end() && *saved + 1 < next) next = *saved + 1;
    if (statsStart > frame && statsStart < next) next = statsStart;
    return next;
}

bool RunFrames(const SessionSetup& setup, const WidgetIds& widgets, SessionResult& result, std::string& error)
{
    Progress progress(setup.mods.empty() ? "without the mod" : "with the mod", setup.frames);
    // The first frame compiles the mod's programs: the statistics start after it.
    const int statsStart = setup.stats ? (setup.frames > 1 ? 1 : 0) : -1;
    for (int frame = 0; frame < setup.frames;) {
        // NextStop ends a batch exactly here, so the equality is met once; -1, without statistics,
        // is never met.
        if (frame == statsStart) {
            // The mod's GPU timers (Misc/Stats) are measured with the work they time.
            GameStandInJoinModCommands(TimeFrame, StopTimers);
            GameStandInMeasureShaderTimes(true);
        }
        const int next = NextStop(setup, frame, statsStart);
        // One state serves the whole batch, because NextStop lets no command start or end inside
        // it.
        ApplySessionState(StateAt(setup.script, widgets, frame));
        // A successful EnterFrames is paired with LeaveFrames once the batch is done; a refused
        // one ends the run as stopped.
        if (!EnterFrames()) {
            error = "stopped";
            return false;
        }
        GameStandInRunFrames(next - frame);
        LeaveFrames();
        frame = next;
        // `frame` has moved on already, so the frame just rendered is `frame` - 1.
        if (setup.saved.count(frame - 1) != 0) {
            const std::string name = FrameFileName(frame - 1);
            if (!GameStandInWriteLastFrame((setup.folder + name).c_str())) {
                error = "cannot write the frame " + setup.folder + name + " (see the message above)";
                return false;
            }
            result.frames.push_back(name);
        }
        progress.Update(frame);
    }
    return true;
}

} // namespace

WidgetIds ReadWidgetIds(const std::string& configFile)
{
    IniDocument document;
    std::string error;
    WidgetIds ids;
    // A config file that cannot be read gives no ids, and a missing key just leaves its name out;
    // neither ends the session.
    if (!LoadIniFile(configFile, document, error)) return ids;
    for (const auto& [name, key] : ScriptWidgetKeys()) {
        if (const std::string* value = FindIniValue(document, "Menu", key)) ids[name] = atoi(value->c_str());
    }
    return ids;
}

MeasuredTimes MeasuredShaderTimes(int frames)
{
    MeasuredTimes measured;
    // The first call, without a buffer, only asks how many programs there are; the second fills
    // the list made to that size.
    measured.programs.resize(static_cast<size_t>(GameStandInShaderTimes(nullptr, 0)));
    GameStandInShaderTimes(measured.programs.data(), static_cast<int>(measured.programs.size()));
    measured.speedBlur = GameStandInFlushHookTime();
    measured.frames = frames;
    return measured;
}

ModSaveRecord ModSaves()
{
    ModSaveRecord record;
    for (int i = 0; i < AmlStandInEventCount(); ++i) {
        const AmlStandInEventRecord* event = AmlStandInEvent(i);
        if (event->name == nullptr || strcmp(event->name, kModId) != 0) continue;
        if (event->kind == AmlStandInSaveStore) {
            ++record.saved;
            // A later success clears the flag, so it tells about the latest save: a failure
            // followed by a success gives saved 1, failed 1 and `lastFailed` false.
            record.lastFailed = false;
        } else if (event->kind == AmlStandInSaveStoreFailed) {
            ++record.failed;
            record.lastFailed = true;
        }
    }
    if (record.failed == 0) return record;
    // Searched from the newest back, and the loop ends with the first match, so this is the latest
    // reason.
    for (int i = AmlStandInDiagnosticCount() - 1; i >= 0 && record.failure.empty(); --i) {
        const std::string diagnostic = AmlStandInDiagnostic(i);
        if (diagnostic.rfind("SaveStore: ", 0) == 0) record.failure = diagnostic;
    }
    return record;
}

void ApplySessionState(const SessionState& state)
{
    GameStandInSetHeldWidgets(state.held.data(), static_cast<int>(state.held.size()));
    GameStandInSetCutscene(state.cutscene);
    GameStandInSetDayNightBalance(state.dayNight);
    // On foot, the kind goes along as 0 rather than -1.
    GameStandInSetVehicle(state.vehicle >= 0, state.vehicle >= 0 ? state.vehicle : 0);
    GameStandInSetPlayerSpeed(state.speed);
    GameStandInSetCameraMode(state.camera);
}

std::string FrameFileName(int frame)
{
    // Room for any int. Frame 7 becomes frame-0007.png, so names sort in frame order up to 9999.
    char name[32];
    snprintf(name, sizeof name, "frame-%04d.png", frame);
    return name;
}

bool StartWorld(const SessionSetup& setup, std::string& error)
{
    if (!Load(setup, error)) return false;
    AmlStandInClearEvents(); // the saves that count are the session's, not the load's
    const GameStandInOptions start{setup.width, setup.height, true, false};
    if (!GameStandInStart(&start)) {
        error = "the game stand-in could not start OpenGL ES (see the message above)";
        return false;
    }
    GameStandInSetFrameTime(setup.frameMs);
    // A screenshot has the game's HUD in it already.
    GameStandInShowHud(setup.image.empty());
    if (!setup.image.empty() &&
        !GameStandInSetBackdrop(setup.image.c_str(), setup.depth.empty() ? nullptr : setup.depth.c_str())) {
        // The game is running by now, and RunSession returns at once when StartWorld fails, so it
        // has to be ended here.
        GameStandInShutdown();
        error = "the game stand-in could not take the screenshot (see the message above)";
        return false;
    }
    return true;
}

bool RunSession(const SessionSetup& setup, SessionResult& result, std::string& error)
{
    if (!StartWorld(setup, error)) return false;
    const WidgetIds widgets = ReadWidgetIds(setup.folder + kConfigFileName);
    const bool ran = RunFrames(setup, widgets, result, error);
    if (ran) {
        int width = 0, height = 0;
        const uint8_t* pixels = GameStandInLastFrame(&width, &height);
        if (pixels != nullptr) result.last = FromBottomUp(pixels, width, height);
        if (setup.stats) {
            // Leaves out the first frame just as RunFrames does: 25 frames count as 24, while a
            // run of one frame counts that one.
            result.times = MeasuredShaderTimes(setup.frames > 1 ? setup.frames - 1 : 1);
        }
    }
    GameStandInShutdown();
    // Read after the shutdown, so a save recorded during it would count too, and also read when
    // the run failed.
    result.saves = ModSaves();
    return ran;
}
