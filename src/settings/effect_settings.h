// The one table of the mod's settings: section, key, kind and default of each, and the entry
// that holds it once bound. Readers take `fValue` or `nValue` through the helpers below.
#pragma once

#include <cstdint>

#include "settings/config.h"

enum class SettingKind : uint8_t { Bool, Int, Float };

struct SettingDef {
    const char* section;
    const char* key;
    SettingKind kind;
    float defaultValue; // bools as 0 or 1; every integer default is exact in a float
};

// Rows 1 to 35: the effect settings, each kept in a global of its own for the life of the process.
extern ConfigEntry* BloomEnable;
extern ConfigEntry* BloomDarkness;
extern ConfigEntry* BloomDarknessNightAdd;
extern ConfigEntry* BloomChroma;
extern ConfigEntry* BloomPower;
extern ConfigEntry* BloomBlurRadius;
extern ConfigEntry* BloomBlurPasses;
extern ConfigEntry* BloomDebug;
extern ConfigEntry* ColorCorrectionEnable;
extern ConfigEntry* ColorCorrectionBrightness;
extern ConfigEntry* ColorCorrectionSaturation;
extern ConfigEntry* ColorCorrectionContrast;
extern ConfigEntry* ColorCorrectionGamma;
extern ConfigEntry* ColorCorrectionHue;
extern ConfigEntry* FxaaEnable;
extern ConfigEntry* FxaaMulReduce;
extern ConfigEntry* FxaaMinReduce;
extern ConfigEntry* FxaaMaxSpan;
extern ConfigEntry* DofEnable;
extern ConfigEntry* DofBlurPasses;
extern ConfigEntry* DofNear;
extern ConfigEntry* DofFar;
extern ConfigEntry* DofFocusDistance;
extern ConfigEntry* DofOnlyOnCutscene;
extern ConfigEntry* VignetteEnable;
extern ConfigEntry* VignettePower;
extern ConfigEntry* VignetteAspect;
extern ConfigEntry* EmbossEnable;
extern ConfigEntry* EmbossPower;
extern ConfigEntry* EmbossOffset;
extern ConfigEntry* EmbossAngle;
extern ConfigEntry* MiscTrails;
extern ConfigEntry* MiscTrailsIntensity;
extern ConfigEntry* MiscAnisotropy;
// The second path through the effects: fewer copies, reduced-resolution blurs, one per-pixel pass.
extern ConfigEntry* MiscFastPath;

struct EffectSetting {
    SettingDef def;
    ConfigEntry** entry;
};
inline constexpr int kEffectSettingCount = 35;
extern const EffectSetting EffectSettingTable[kEffectSettingCount];

// Row 36, read once at load by the speed blur's set-up.
extern const SettingDef SpeedFXSetting;

// Rows 37 to 42, bound by the menu's set-up in this order.
enum MenuWidget : uint8_t { WidgetAdd, WidgetMinus, WidgetUp, WidgetDown, WidgetMenu, WidgetExitMenu };
inline constexpr int kMenuWidgetCount = 6;
extern const SettingDef MenuWidgetSettings[kMenuWidgetCount];

// A whole-number setting that drives a loop, read within the bounds the menu keeps it in: a count
// written into the file by hand could otherwise hold a frame for seconds or for ever. A stored
// value outside them is logged once, with the value used; the stored text stays as written.
struct BoundedIntSetting {
    ConfigEntry* const* entry;
    int32_t minimum;
    int32_t maximum;
    bool reported; // game thread
};
inline constexpr int32_t kMinBlurPasses = 0;
inline constexpr int32_t kMaxBlurPasses = 10;
extern BoundedIntSetting BloomBlurPassCount;
extern BoundedIntSetting DofBlurPassCount;
int32_t ReadBoundedInt(BoundedIntSetting& setting);

// Binds one setting on the mod's config store with the overload of its kind.
ConfigEntry* BindSetting(const SettingDef& def);

// Binds rows 1 to 35 in the table's order into their globals.
void BindEffectSettings();

// True when every effect setting has an entry (the store gives none while it is not initialised).
bool EffectSettingsBound();

// Values are single aligned words written whole by the setters on the game thread; readers on
// either thread take them whole, with no order between settings relied on.
inline float ReadFloat(const ConfigEntry* entry)
{
    float value;
    __atomic_load(&entry->fValue, &value, __ATOMIC_RELAXED);
    return value;
}
inline int32_t ReadInt(const ConfigEntry* entry) { return __atomic_load_n(&entry->nValue, __ATOMIC_RELAXED); }
inline bool ReadSwitch(const ConfigEntry* entry) { return ReadInt(entry) != 0; }
