// The looks that come with the desktop world: the demo settings and the named presets of
// desktop/presets/, which a run reads but never writes unless asked to by name.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "world.h"

// The settings file a run reads: --settings, else the preset --preset names, else the demo.
std::string SettingsFileOf(const Options& options, const WorldPaths& world);
// The presets' names (the files' names without ".ini"), sorted.
std::vector<std::string> PresetNames(const WorldPaths& world);
// The file of the preset `name`.
std::string PresetFile(const WorldPaths& world, const std::string& name);
// False with the reason in `error` when --preset names no preset.
bool CheckPreset(const Options& options, const WorldPaths& world, std::string& error);
// Whether `path` is the demo settings or one of the presets.
bool IsShippedLook(const std::string& path, const WorldPaths& world);
// "Save Config"'s settings `saved` into `settings`, as SaveSettingsBack does, except that the demo
// and the presets stay as they are.
bool SaveLookBack(const std::string& settings, const WorldPaths& world, const std::string& saved,
    const std::string& readAtStart, bool savedStays, std::string& message);
