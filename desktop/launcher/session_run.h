// One preview session: the loader stand-in loads the game stand-in and the mods, the game runs
// the frames with the session script applied, and the frames asked for are written.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "images.h"
#include "session_script.h"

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

struct SessionResult {
    Image last;                      // the last frame, top-down
    std::vector<std::string> frames; // file names written, in frame order
    std::vector<double> shaderTimes; // as GameStandInShaderTimes gives them
    int measuredFrames = 0;
    bool menuSaved = false; // the mod saved its settings after loading
};

std::string FrameFileName(int frame);

// False with the reason in `error` when the world cannot start or a frame cannot be written.
bool RunSession(const SessionSetup& setup, SessionResult& result, std::string& error);
