// The frame without the mod: a second game, started without the mod in a child process (a loaded
// mod cannot be unloaded), that runs a frame whenever asked, in step with the window's game: the
// same frame number, game time, screen size, picture, camera and player. Its frames come back
// through memory both processes share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "session_run.h"

struct ComparisonStep {
    uint32_t frame;   // the number of the frame to run, counted from 0
    uint32_t timeMs;  // the game time at its end
    uint32_t frameMs; // the game time it takes
    float x, z, yaw;  // the camera
    float speed, dayNight;
    int32_t vehicle, camera;
    uint8_t cutscene;
};

// Starts the child, which starts its game at once (`setup` with its mods left out). Call it while
// this process has no thread but the main one. False with the reason in `error`.
bool StartComparison(const SessionSetup& setup, std::string& error);
// Has the child run one frame; it runs alongside this process until ComparisonFrame. The first
// request waits for the child's start (up to 30 s), calling `waiting` every few milliseconds: the
// window handles its events there, and a false ends the wait.
void RequestComparisonFrame(const ComparisonStep& step, const std::function<bool()>& waiting);
// The frame asked for: RGBA8 rows bottom-up, the setup's size, waited for up to a few seconds with
// `waiting` called as by RequestComparisonFrame. Null when the child failed, did not answer in
// time, a stop came or `waiting` ended the wait; it is then gone for good, and its reason was
// printed.
const uint8_t* ComparisonFrame(const std::function<bool()>& waiting);
// Ends the child and waits for it, killing it when it does not end within seconds. Nothing happens
// without a child.
void StopComparison();
