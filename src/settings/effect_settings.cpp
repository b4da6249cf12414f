// The one table of the mod's settings and the globals that hold the effect settings' entries.
#include "settings/effect_settings.h"

#include <algorithm>

#include "modframe/log_texts.h"

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is the name defined
#define LV_DEFINE_EFFECT_SETTING(entry, section, key, kind, defaultValue) ConfigEntry* entry = nullptr;
// Each entry pointer starts null until BindEffectSettings fills it. The same list expands into the
// table rows below, so pointers and rows stay in step.
LV_EFFECT_SETTINGS(LV_DEFINE_EFFECT_SETTING)
#undef LV_DEFINE_EFFECT_SETTING

#define LV_EFFECT_SETTING_ROW(entry, section, key, kind, defaultValue)                                       \
    {{section, key, SettingKind::kind, defaultValue}, &(entry)},
const EffectSetting EffectSettingTable[kEffectSettingCount] = {LV_EFFECT_SETTINGS(LV_EFFECT_SETTING_ROW)};
#undef LV_EFFECT_SETTING_ROW

const SettingDef SpeedFXSetting = {"Misc", "SpeedFX", SettingKind::Bool, 0.0f};

const SettingDef MenuWidgetSettings[kMenuWidgetCount] = {
    {"Menu", "Widget_Add", SettingKind::Int, 62.0f},
    {"Menu", "Widget_Minus", SettingKind::Int, 63.0f},
    {"Menu", "Widget_Up", SettingKind::Int, 53.0f},
    {"Menu", "Widget_Down", SettingKind::Int, 52.0f},
    {"Menu", "Widget_Menu", SettingKind::Int, 70.0f},
    {"Menu", "Widget_ExitMenu", SettingKind::Int, 55.0f},
};

// Takes the address of the entry pointer, which is still null here, so a later binding is seen.
// The false lets the first out-of-bounds read be logged.
BoundedIntSetting BloomBlurPassCount = {&BloomBlurPasses, kMinBlurPasses, kMaxBlurPasses, false};
BoundedIntSetting DofBlurPassCount = {&DofBlurPasses, kMinBlurPasses, kMaxBlurPasses, false};

int32_t ReadBoundedInt(BoundedIntSetting& setting)
{
    const ConfigEntry* entry = *setting.entry;
    const int32_t stored = ReadInt(entry);
    const int32_t used = std::clamp(stored, setting.minimum, setting.maximum);
    if (used != stored && !setting.reported) {
        setting.reported = true;
        // The file's own text: a count past the integer range reads as its limit.
        logline::SettingOutOfBounds(
            entry->szSection, entry->szKey, entry->szValue, used, setting.minimum, setting.maximum);
    }
    // The entry keeps its stored number, so the clamp is repeated at each read while the log line
    // appears once per setting.
    return used;
}

ConfigEntry* BindSetting(const SettingDef& def)
{
    if (def.kind == SettingKind::Bool) return cfg->Bind(def.key, def.defaultValue != 0.0f, def.section);
    // The argument's type picks the Bind overload: the cast makes a missing key's 62.0f be stored
    // as "62", where the float overload would write "62.000000".
    if (def.kind == SettingKind::Int)
        return cfg->Bind(def.key, static_cast<int>(def.defaultValue), def.section);
    return cfg->Bind(def.key, def.defaultValue, def.section);
}

// Every Bind call on an initialised store allocates a new entry, so a second run would replace the
// pointers.
void BindEffectSettings()
{
    for (const EffectSetting& setting : EffectSettingTable) *setting.entry = BindSetting(setting.def);
}

// False before binding, and also after it when the store never initialised, since Bind then
// returns null.
bool EffectSettingsBound()
{
    for (const EffectSetting& setting : EffectSettingTable) {
        if (*setting.entry == nullptr) return false;
    }
    return true;
}
