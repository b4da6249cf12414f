/*
 * Maps the chosen options to a settings file, and keeps saved settings from overwriting a preset.
 * Preset names and files convert both ways: PresetNames strips the suffix that PresetFile adds, so
 * a name accepted by CheckPreset leads back to the file it was listed from.
 */
#include "looks.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "outputs.h"

namespace fs = std::filesystem;

namespace {

// The dot belongs to it, since extension() returns the dot as well.
constexpr const char kPresetSuffix[] = ".ini";

} // namespace

std::string PresetFile(const WorldPaths& world, const std::string& name)
{
    return world.presets + "/" + name + kPresetSuffix;
}

std::string SettingsFileOf(const Options& options, const WorldPaths& world)
{
    if (!options.settings.empty()) return options.settings;
    return options.preset.empty() ? world.demoSettings : PresetFile(world, options.preset);
}

std::vector<std::string> PresetNames(const WorldPaths& world)
{
    std::vector<std::string> names;
    std::error_code code;
    // A folder that cannot be opened gives an empty list. Only the last suffix is cut: "a.b.ini"
    // becomes "a.b".
    for (const auto& entry : fs::directory_iterator(world.presets, code))
        if (entry.path().extension() == kPresetSuffix) names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the list in CheckPreset's message stable.
    std::sort(names.begin(), names.end());
    return names;
}

bool CheckPreset(const Options& options, const WorldPaths& world, std::string& error)
{
    if (options.preset.empty()) return true;
    const std::vector<std::string> names = PresetNames(world);
    if (std::find(names.begin(), names.end(), options.preset) != names.end()) return true;
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    std::error_code code;
    error = "--preset " + options.preset + ": no such preset in " +
        fs::weakly_canonical(world.presets, code).string() +
        " (there are: " + (list.empty() ? "none" : list) + ")";
    return false;
}

bool IsShippedLook(const std::string& path, const WorldPaths& world)
{
    std::error_code code;
    // Compares the files themselves, not their spelling, so a relative path or a link to the demo
    // matches too.
    if (fs::equivalent(path, world.demoSettings, code)) return true;
    // Any path directly in the presets folder counts, whatever its suffix. It is made absolute
    // first because a bare file name has no parent to compare.
    return fs::equivalent(fs::absolute(path, code).parent_path(), world.presets, code);
}

bool SaveLookBack(const std::string& settings, const WorldPaths& world, const std::string& saved,
    const std::string& readAtStart, bool savedStays, std::string& message)
{
    std::error_code code;
    // The demo is excluded here and left to SaveSettingsBack, which is given its path. Keeping a
    // preset unchanged counts as success, with `message` telling where the settings are.
    if (!fs::equivalent(settings, world.demoSettings, code) && IsShippedLook(settings, world)) {
        message = "the preset '" + settings + "' stays as it is: the saved settings are in " + saved;
        return true;
    }
    return SaveSettingsBack(settings, world.demoSettings, saved, readAtStart, savedStays, message);
}
