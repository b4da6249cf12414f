// Where the preview tool finds the desktop world, and the names of the mod's files in it.
#pragma once

#include <string>

// The mod's id in the config store, and the files named after it.
inline constexpr const char kModId[] = "morvek.Lumenvista";
inline constexpr const char kConfigFileName[] = "morvek.Lumenvista.ini";
inline constexpr const char kLogFileName[] = "morvek.Lumenvista.log";

struct WorldPaths {
    std::string executable;
    std::string game;         // libGTASA.so
    std::string mods;         // mods/
    std::string shaders;      // shaders/, a link to the repository's
    std::string demoSettings; // demo.ini
    std::string presets;      // presets/, a link to the repository's desktop/presets
};

// Everything lies beside the executable (the build's world folder).
WorldPaths FindWorld();
