// The --stats table: each effect's share of the render-thread time per frame.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The shader files of the mod's programs in the order it made them, as its log names them (a file
// it could not open or whose tags it did not find made none).
std::vector<std::string> ProgramFilesOfLog(const std::string& logFile);

// The mod's own GPU timer figures in its log (its last set, written with Misc/Stats on), in ms a
// frame: by statistics label, and the game's frame as kGameRow; empty without them.
inline constexpr char kGameRow[] = "the game";
std::map<std::string, double> TimerFiguresOfLog(const std::string& logFile);

// What the game stand-in measured over `frames` frames, in milliseconds: `programs` as
// GameStandInShaderTimes gives them, [0] the game's own work and [1 + i] the mod's program created
// i-th; `speedBlur` the work of the mod's replacement of emu_FlushAltRenderTarget, which is the
// speed blur (GameStandInFlushHookTime).
struct MeasuredTimes {
    std::vector<double> programs;
    double speedBlur = 0;
    int frames = 0;
};
// The speed blur's row.
inline constexpr char kSpeedBlurRow[] = "Speed blur";

// One row of the table: a program's render-thread time per frame and share, and the mod's timer
// figure for its effect on the effect's first row (-1 elsewhere, and where there is none).
struct StatsRow {
    std::string effect;
    std::string program;
    double milliseconds;
    double share; // percent
    double timerMs;
};
// `programFiles` names the programs in the order the mod made them; without it, the programs the
// mod makes at its start are taken to come first, in its order. A row for the game, one per
// program drawn, then one for the speed blur when it drew.
std::vector<StatsRow> StatsRows(const MeasuredTimes& measured, const std::vector<std::string>& programFiles,
    const std::map<std::string, double>& timers);
// The rows as a table, with a total, and as the file stats.csv: a header row, then one row per row.
std::string StatsTable(const MeasuredTimes& measured, const std::vector<std::string>& programFiles = {},
    const std::map<std::string, double>& timers = {});
std::string StatsCsv(const MeasuredTimes& measured, const std::vector<std::string>& programFiles,
    const std::map<std::string, double>& timers);
inline constexpr char kStatsCsvName[] = "stats.csv";
// The same in one line: the render thread's time per frame, then the game's and each effect's
// (its programs together) with its share, in the order the mod created them, and the speed
// blur's.
std::string StatsLine(const MeasuredTimes& measured, const std::vector<std::string>& programFiles = {});

// The settings with the mod's GPU timers on (Misc/Stats=1), for a run that measures; and the
// settings file afterwards given back the value of Misc/Stats that `settingsText` has.
std::string WithModTimers(const std::string& settingsText);
bool RestoreModTimers(const std::string& settingsFile, const std::string& settingsText, std::string& error);
