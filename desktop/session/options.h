// The preview tool's command line.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "session_script.h"

// One item of a --save list: a frame, or a range of frames with a step.
struct SaveItem {
    std::string text;        // as written, for the messages
    int first = 0, last = 0; // kLastFrame: the run's last frame
    long step = 1;
};

// A --save list, parsed; which frames it names is known once the run's length is.
struct SaveList {
    std::string text;
    std::vector<SaveItem> items;
};

inline constexpr int kLastFrame = -1;

struct Options {
    int frames = 90;
    bool framesGiven = false;  // without --frames, a session script gets enough frames
    int width = 0, height = 0; // 0: the screenshot's size, or kDefaultWidth × kDefaultHeight
    std::string image, depth;  // screenshot and its depth image; none: the built-in scene
    std::string settings;      // none: the preset, else the demo settings beside the executable
    std::string preset;        // a name in the presets folder; none: --settings or the demo
    std::string script;        // none: the player does nothing
    SaveList save;             // parsed from --save, or from kDefaultSaveList
    std::string out = "out";
    std::string shaders; // none: the repository's shaders/
    std::string mods;    // none: the world's mods folder
    uint32_t frameMs = 33;
    bool stats = false;
    bool compare = true; // run once more without the mod for the before/after image
    bool withMod = true;
};

inline constexpr int kDefaultWidth = 960, kDefaultHeight = 540;
inline constexpr int kMinSize = 16, kMaxSize = 4096;
// Frames run after a session script's last command when --frames is not given.
inline constexpr int kFramesAfterScript = 30;
inline constexpr uint32_t kMaxFrameMs = 1000;
inline constexpr const char kDefaultSaveList[] = "0-last:30,last";

enum class ParseResult { Run, Help, Error };

// On Error, `error` says what is wrong.
ParseResult ParseOptions(int argc, char** argv, Options& options, std::string& error);

// The --help text.
const char* UsageText();

// The frames of the run: --frames, or without it the default, raised to the script's last frame
// and kFramesAfterScript more (at most kMaxFrames).
int RunFrameCount(const Options& options, const SessionScript& script);

// The --save list `text` in a run of at most `frames` frames; false with `error` when it is
// malformed or names a frame past the last.
bool ParseSaveList(const std::string& text, int frames, SaveList& list, std::string& error);

// The frames `list` names in a run of `frames` frames; false with `error` when one is past the last.
bool SaveListFrames(const SaveList& list, int frames, std::set<int>& saved, std::string& error);

// Both at once, for a run whose length is known.
bool ParseSaveList(const std::string& text, int frames, std::set<int>& saved, std::string& error);
