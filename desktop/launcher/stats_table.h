// The --stats table: each effect's share of the render-thread time per frame.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// `milliseconds` as the game stand-in measures them: [0] the game's own work, [1 + i] the mod's
// program created i-th; over `frames` frames.
std::string StatsTable(const std::vector<double>& milliseconds, int frames);
// The same in one line: the render thread's time per frame, then the game's and each effect's
// (its programs together) with its share, in the order the mod created them.
std::string StatsLine(const std::vector<double>& milliseconds, int frames);
// The effect that the mod's program created `program`-th belongs to ("Bloom"); null past the
// mod's programs.
const char* ProgramEffect(size_t program);
