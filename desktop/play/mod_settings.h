// The mod's settings as the mod holds them, through what it exports for the loader: its `cfg`,
// whose Config tells whether a value changed since the last save, and Config::Save. The window
// asks before it closes on changes that the menu's "Save Config" has not saved.
#pragma once

#include "mod_library.h"
#include "settings/effect_settings.h"

// Takes them from the mod's library. False when it lacks Config::Save.
bool FindModSettings(const ModLibrary& mod);
// Whether the mod holds settings it has not saved. False without the mod.
bool ModSettingsChanged();
// Saves them as "Save Config" does, into the run's settings file. Between frames, on the game's
// thread.
void SaveModSettings();

// The mod's own table of its effect settings, found in the library file's symbol table (it is not
// exported), so that the window's panel reads and writes the very entries that the effects read
// and the menu takes its values from as it opens. Each entry is checked against its section and
// key. False when the table cannot be seen (a stripped library): the panel then stays empty.
bool ModSettingsSeen();
// The definition of the setting at `index` of the table (an EffectSettingIndex).
const SettingDef& ModSettingDef(int index);
// Its value as the mod holds it (a toggle as 0 or 1); 0 when the table cannot be seen.
float ReadModSetting(int index);
// Writes it through the entry's own setter of its kind, which marks the settings unsaved;
// between frames, on the game's thread.
void WriteModSetting(int index, float value);
