// The one table of the mod's settings: section, key, kind and default of each, and the entry
// that holds it once bound. Readers take `fValue` or `nValue` through the helpers below.
#pragma once

#include <cstdint>

#include "settings/config.h"
#include "settings/effect_table.h"

enum class SettingKind : uint8_t { Bool, Int, Float };

struct SettingDef {
    const char* section;
    const char* key;
    SettingKind kind;
    float defaultValue; // bools as 0 or 1; every integer default is exact in a float
};

// The effect settings, each kept in a global of its own for the life of the process.
// X(entry global, section, key, kind, default), in binding order, which is the order in which a
// first run writes the keys.
#define LV_EFFECT_SETTINGS(X)                                                                                \
    X(BloomEnable, "Bloom", "Enable", Bool, 0.0f)                                                            \
    X(BloomDarkness, "Bloom", "Darkness", Float, 0.6f)                                                       \
    X(BloomDarknessNightAdd, "Bloom", "DarknessNightAdd", Float, 0.5f)                                       \
    X(BloomChroma, "Bloom", "Chroma", Float, 1.0f)                                                           \
    X(BloomPower, "Bloom", "Power", Float, 1.0f)                                                             \
    X(BloomBlurRadius, "Bloom", "BlurRadius", Float, 1.0f)                                                   \
    X(BloomBlurPasses, "Bloom", "BlurPasses", Int, 2.0f)                                                     \
    X(BloomDebug, "Bloom", "Debug", Bool, 0.0f)                                                              \
    X(ColorCorrectionEnable, "ColorCorrection", "Enable", Bool, 0.0f)                                        \
    X(ColorCorrectionBrightness, "ColorCorrection", "Brightness", Float, 0.0f)                               \
    X(ColorCorrectionSaturation, "ColorCorrection", "Saturation", Float, 1.0f)                               \
    X(ColorCorrectionContrast, "ColorCorrection", "Contrast", Float, 1.0f)                                   \
    X(ColorCorrectionGamma, "ColorCorrection", "Gamma", Float, 1.0f)                                         \
    X(ColorCorrectionHue, "ColorCorrection", "Hue", Int, 0.0f)                                               \
    X(FxaaEnable, "Fxaa", "Enable", Bool, 0.0f)                                                              \
    X(FxaaMulReduce, "Fxaa", "MulReduce", Float, 8.0f)                                                       \
    X(FxaaMinReduce, "Fxaa", "MinReduce", Float, 128.0f)                                                     \
    X(FxaaMaxSpan, "Fxaa", "MaxSpan", Float, 8.0f)                                                           \
    X(DofEnable, "DOF", "Enable", Bool, 0.0f)                                                                \
    X(DofBlurPasses, "DOF", "BlurPasses", Int, 2.0f)                                                         \
    X(DofNear, "DOF", "Near", Float, 0.05f)                                                                  \
    X(DofFar, "DOF", "Far", Float, 1.0f)                                                                     \
    X(DofFocusDistance, "DOF", "focusDistance", Float, 0.3f)                                                 \
    X(DofOnlyOnCutscene, "DOF", "OnlyOnCutscene", Bool, 0.0f)                                                \
    X(VignetteEnable, "Vignette", "Enable", Bool, 0.0f)                                                      \
    X(VignettePower, "Vignette", "Power", Float, 0.5f)                                                       \
    X(VignetteAspect, "Vignette", "Aspect", Float, 1.0f)                                                     \
    X(EmbossEnable, "Emboss", "Enable", Bool, 0.0f)                                                          \
    X(EmbossPower, "Emboss", "Power", Float, 0.15f)                                                          \
    X(EmbossOffset, "Emboss", "Offset", Float, 1.0f)                                                         \
    X(EmbossAngle, "Emboss", "Angle", Float, 90.0f)                                                          \
    X(MiscTrails, "Misc", "Trails", Bool, 0.0f)                                                              \
    X(MiscTrailsIntensity, "Misc", "TrailsIntensity", Float, 0.3f)                                           \
    X(MiscAnisotropy, "Misc", "Anisotropy", Int, 4.0f)                                                       \
    /* The second path through the effects: fewer copies, reduced-resolution blurs, one per-pixel pass. */   \
    X(MiscFastPath, "Misc", "FastPath", Bool, 0.0f)                                                          \
    LV_LATER_EFFECT_SETTINGS(X)

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is the name declared
#define LV_DECLARE_EFFECT_SETTING(entry, section, key, kind, defaultValue) extern ConfigEntry* entry;
LV_EFFECT_SETTINGS(LV_DECLARE_EFFECT_SETTING)
#undef LV_DECLARE_EFFECT_SETTING

struct EffectSetting {
    SettingDef def;
    ConfigEntry** entry;
};
#define LV_EFFECT_SETTING_INDEX(entry, section, key, kind, defaultValue) entry##Index,
enum EffectSettingIndex : int { LV_EFFECT_SETTINGS(LV_EFFECT_SETTING_INDEX) EffectSettingEnd };
#undef LV_EFFECT_SETTING_INDEX
inline constexpr int kEffectSettingCount = EffectSettingEnd;
extern const EffectSetting EffectSettingTable[kEffectSettingCount];

// Misc/SpeedFX, read once at load by the speed blur's set-up.
extern const SettingDef SpeedFXSetting;

// The touch-widget ids of the menu's buttons, bound by the menu's set-up in this order.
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

// Binds the effect settings in the table's order into their globals.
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
