// The --stats table: each effect's share of the render-thread time per frame.
#pragma once

#include <string>
#include <vector>

// `milliseconds` as the game stand-in measures them: [0] the game's own work, [1 + i] the mod's
// program created i-th; over `frames` frames.
std::string StatsTable(const std::vector<double>& milliseconds, int frames);
