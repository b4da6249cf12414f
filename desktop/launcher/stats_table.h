// The --stats table: each effect's share of the render-thread time per frame.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The shader files of the mod's programs in the order it made them, as its log names them (a file
// it could not open or whose tags it did not find made none).
std::vector<std::string> ProgramFilesOfLog(const std::string& logFile);

// `milliseconds` as the game stand-in measures them: [0] the game's own work, [1 + i] the mod's
// program created i-th; over `frames` frames. `programFiles` names the programs in that order;
// without it, the programs the mod makes at its start are taken to come first, in its order.
std::string StatsTable(
    const std::vector<double>& milliseconds, int frames, const std::vector<std::string>& programFiles = {});
// The same in one line: the render thread's time per frame, then the game's and each effect's
// (its programs together) with its share, in the order the mod created them.
std::string StatsLine(
    const std::vector<double>& milliseconds, int frames, const std::vector<std::string>& programFiles = {});
