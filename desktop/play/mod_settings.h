// The mod's settings as the mod holds them, through what it exports for the loader: its `cfg`,
// whose Config tells whether a value changed since the last save, and Config::Save. The window
// asks before it closes on changes that the menu's "Save Config" has not saved.
#pragma once

#include <string>

// Finds the mod `modId` among the libraries of `modsFolder` that are loaded. False when none is.
bool FindModSettings(const std::string& modsFolder, const char* modId);
// Whether the mod holds settings it has not saved. False without the mod.
bool ModSettingsChanged();
// Saves them as "Save Config" does, into the run's settings file. Between frames, on the game's
// thread.
void SaveModSettings();
