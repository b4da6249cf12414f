/*
 * Keeps the addresses through which the loaded mod's settings are read, written and saved.
 * FindModSettings has to succeed first: it stores the config and its save function, then looks for
 * the table and the three setters. Reads go straight to the table's entries, while writes go
 * through the mod's own setters. Saving works even when the table was not found.
 */
#include "mod_settings.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>

namespace {

// Set together with `save`, so a non-null config means that `save` can be called.
ExportedConfig* config = nullptr;
// Config::Save(): a member function, which this ABI (i386 and ARM, Itanium C++) calls with the
// object as its first argument.
void (*save)(ExportedConfig*) = nullptr;

// Set only once all three setters are found, so a null check of the table covers them too.
const EffectSetting* table = nullptr;
void (*setBool)(ConfigEntry*, bool) = nullptr;
void (*setInt)(ConfigEntry*, int) = nullptr;
void (*setFloat)(ConfigEntry*, float) = nullptr;

// The table, when every one of its entries is bound and bears its section and key.
const EffectSetting* CheckedTable(const void* found)
{
    const auto* settings = static_cast<const EffectSetting*>(found);
    if (settings == nullptr) return nullptr;
    for (int i = 0; i < kEffectSettingCount; ++i) {
        // `entry` points to the mod's own pointer, so either level can be null. One mismatch
        // rejects the whole table.
        const ConfigEntry* entry = settings[i].entry != nullptr ? *settings[i].entry : nullptr;
        if (entry == nullptr || strcmp(entry->szSection, settings[i].def.section) != 0 ||
            strcmp(entry->szKey, settings[i].def.key) != 0)
            return nullptr;
    }
    return settings;
}

void FindSettingTable(const ModLibrary& mod)
{
    // These are Itanium mangled names, here ConfigEntry::SetBool(bool). The parameter type is part
    // of the name, so a setter with another signature is not found.
    setBool = reinterpret_cast<void (*)(ConfigEntry*, bool)>(dlsym(mod.handle, "_ZN11ConfigEntry7SetBoolEb"));
    setInt = reinterpret_cast<void (*)(ConfigEntry*, int)>(dlsym(mod.handle, "_ZN11ConfigEntry6SetIntEi"));
    setFloat =
        reinterpret_cast<void (*)(ConfigEntry*, float)>(dlsym(mod.handle, "_ZN11ConfigEntry8SetFloatEf"));
    if (setBool != nullptr && setInt != nullptr && setFloat != nullptr)
        table = CheckedTable(LocalSymbol(mod, "EffectSettingTable"));
}

} // namespace

bool FindModSettings(const ModLibrary& mod)
{
    void* saver = dlsym(mod.handle, "_ZN6Config4SaveEv");
    if (mod.config == nullptr || saver == nullptr) return false;
    config = mod.config;
    save = reinterpret_cast<void (*)(ExportedConfig*)>(saver);
    FindSettingTable(mod);
    return true;
}

bool ModSettingsChanged() { return config != nullptr && config->initialized && config->changed; }

void SaveModSettings()
{
    if (config != nullptr) save(config);
}

bool ModSettingsSeen() { return table != nullptr; }

// Indexes the table directly, so ModSettingsSeen() must be true first.
const SettingDef& ModSettingDef(int index) { return table[index].def; }

float ReadModSetting(int index)
{
    if (table == nullptr) return 0;
    const ConfigEntry* entry = *table[index].entry;
    switch (table[index].def.kind) {
    case SettingKind::Bool:
        return ReadSwitch(entry) ? 1.0f : 0.0f;
    case SettingKind::Int:
        return static_cast<float>(ReadInt(entry));
    case SettingKind::Float:
        break;
    }
    return ReadFloat(entry);
}

void WriteModSetting(int index, float value)
{
    if (table == nullptr) return;
    ConfigEntry* entry = *table[index].entry;
    switch (table[index].def.kind) {
    case SettingKind::Bool:
        setBool(entry, value != 0);
        break;
    case SettingKind::Int:
        // Rounds to the nearest whole number: 2.6 is written as 3, where the cast alone would give
        // 2.
        setInt(entry, static_cast<int>(std::lround(value)));
        break;
    case SettingKind::Float:
        setFloat(entry, value);
        break;
    }
}
