/*
 * Reads the running program's path from /proc/self/exe and derives the rest from its folder; a
 * failed read gives an empty path, not an exception.
 */
#include "world.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

WorldPaths FindWorld()
{
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    const fs::path world = executable.parent_path();
    return WorldPaths{executable.string(), (world / "libGTASA.so").string(), (world / "mods").string(),
        (world / "shaders").string(), (world / "demo.ini").string(), (world / "presets").string()};
}
