// What the GPU timers measured: written by the render thread, read by the menu's Stats page and
// the log on the game thread. Timing runs while the page is shown or Misc/Stats is on.
#pragma once

#include <atomic>
#include <cstdint>

#include "settings/effect_settings.h"
#include "settings/effect_table.h"

// One timer per effect of the effect table, numbered as its EffectId; one for the fast path's
// single per-pixel draw, and one for the game's own work between two frames' effects.
enum GpuTimer : int32_t { TimerCombined = kEffectCount, TimerGame, kGpuTimerCount };
// The mod's own timers come before the game's.
inline constexpr int kModTimerCount = TimerGame;
// Each timer's name, as the page and the log give it: the effect's statistics label.
const char* GpuTimerLabel(int32_t timer);

// Figures are averages over the last kAveragedFrames frames measured.
inline constexpr int kAveragedFrames = 60;

// What the Stats page and the log say on a device without it.
inline constexpr char kNoGpuTimerText[] = "no GPU timer on this device";

enum class GpuTimerState : int32_t {
    Unknown, // not looked for yet
    Missing, // the context lacks GL_EXT_disjoint_timer_query
    Running,
};

struct GpuFigureSet {
    GpuTimerState state;
    int32_t frames;                     // measured frames in the averages, up to kAveragedFrames
    float milliseconds[kGpuTimerCount]; // each timer's GPU time per frame
    float frameMilliseconds;            // time from one frame to the next, for the frame rate
};

// Render thread: publishes a new set.
void PublishGpuFigures(const GpuFigureSet& figures);
// Game thread only: the set published last (state Unknown and no frames before the first).
GpuFigureSet ReadGpuFigures();

// The mod's total and the whole frame (the mod's and the game's), in milliseconds.
float ModMilliseconds(const GpuFigureSet& figures);
float FrameGpuMilliseconds(const GpuFigureSet& figures);

// Set by the menu while its Stats page is shown. Game thread.
extern bool StatsPageShown;
// Whether the frames are to be timed: the page is shown or Misc/Stats is on. Game thread.
inline bool GpuTimingWanted() { return StatsPageShown || ReadSwitch(MiscStats); }

// The figures in the log, a line per timer of the mod's and one for the frame.
void LogGpuFigures(const GpuFigureSet& figures);
