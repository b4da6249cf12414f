// One preview session: the loader stand-in loads the game stand-in and the mods, the game runs
// the frames with the session script applied, and the frames asked for are written.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "images.h"
#include "session_script.h"
#include "stats_table.h"

struct SessionSetup {
    std::string game;   // libGTASA.so
    std::string mods;   // empty: no mod is loaded
    std::string data;   // holds shaders/; ends with '/'
    std::string folder; // the mod's log and config folder; ends with '/'
    int width = 0, height = 0, frames = 0;
    uint32_t frameMs = 0;
    std::string image, depth; // empty: the built-in scene
    SessionScript script;
    std::set<int> saved; // frames written as folder + FrameFileName(frame)
    bool stats = false;  // measure the render-thread time per program
};

// The mod's saves of its settings since the world started, as the loader carried them out.
struct ModSaveRecord {
    int saved = 0, failed = 0;
    bool lastFailed = false; // the latest save failed: what the mod last saved is lost
    std::string failure;     // the loader's reason for the latest failed save
};

struct SessionResult {
    Image last;                      // the last frame, top-down
    std::vector<std::string> frames; // file names written, in frame order
    MeasuredTimes times;             // with SessionSetup::stats
    ModSaveRecord saves;             // the mod's saves after loading: through the menu
};

std::string FrameFileName(int frame);

// False with the reason in `error` when the world cannot start or a frame cannot be written.
bool RunSession(const SessionSetup& setup, SessionResult& result, std::string& error);

// The parts of a session, for a program that runs its frames itself.
//
// Loads the game and the mods and starts the game, with the render thread, at the setup's size,
// frame time and picture; false with the reason in `error`. GameStandInShutdown ends it.
bool StartWorld(const SessionSetup& setup, std::string& error);
// The widget ids of the script's names, from the settings' "Menu" section as the run's config
// file holds it after the mod has loaded (which fills in every missing key).
WidgetIds ReadWidgetIds(const std::string& configFile);
// Sets what the player does, from the next frame on.
void ApplySessionState(const SessionState& state);
ModSaveRecord ModSaves();
// What the game stand-in measured since it was last told to measure, over `frames` frames.
MeasuredTimes MeasuredShaderTimes(int frames);
