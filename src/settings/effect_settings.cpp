// The one table of the mod's settings and the globals that hold the effect settings' entries.
#include "settings/effect_settings.h"

#include <algorithm>

#include "modframe/log.h"
#include "modframe/modinfo.h"

// Keeps the mod's setting definitions and gives the effect settings their live entries.
// BindEffectSettings walks the table, binds each row on the config store and puts the resulting
// entry in the global the row points to. Until then these globals are null, and the read helpers
// dereference them unchecked, so binding must come before any read; EffectSettingsBound tells
// whether it succeeded. Blur pass counts have a further reader, ReadBoundedInt, which limits what
// the stored number can do to a loop.
ConfigEntry* BloomEnable = nullptr;
ConfigEntry* BloomDarkness = nullptr;
ConfigEntry* BloomDarknessNightAdd = nullptr;
ConfigEntry* BloomChroma = nullptr;
ConfigEntry* BloomPower = nullptr;
ConfigEntry* BloomBlurRadius = nullptr;
ConfigEntry* BloomBlurPasses = nullptr;
ConfigEntry* BloomDebug = nullptr;
ConfigEntry* ColorCorrectionEnable = nullptr;
ConfigEntry* ColorCorrectionBrightness = nullptr;
ConfigEntry* ColorCorrectionSaturation = nullptr;
ConfigEntry* ColorCorrectionContrast = nullptr;
ConfigEntry* ColorCorrectionGamma = nullptr;
ConfigEntry* ColorCorrectionHue = nullptr;
ConfigEntry* FxaaEnable = nullptr;
ConfigEntry* FxaaMulReduce = nullptr;
ConfigEntry* FxaaMinReduce = nullptr;
ConfigEntry* FxaaMaxSpan = nullptr;
ConfigEntry* DofEnable = nullptr;
ConfigEntry* DofBlurPasses = nullptr;
ConfigEntry* DofNear = nullptr;
ConfigEntry* DofFar = nullptr;
ConfigEntry* DofFocusDistance = nullptr;
ConfigEntry* DofOnlyOnCutscene = nullptr;
ConfigEntry* VignetteEnable = nullptr;
ConfigEntry* VignettePower = nullptr;
ConfigEntry* VignetteAspect = nullptr;
ConfigEntry* EmbossEnable = nullptr;
ConfigEntry* EmbossPower = nullptr;
ConfigEntry* EmbossOffset = nullptr;
ConfigEntry* EmbossAngle = nullptr;
ConfigEntry* MiscTrails = nullptr;
ConfigEntry* MiscTrailsIntensity = nullptr;
// OnTextureSetup acts on this only from 2 upwards, so 0 or 1 leaves a texture's anisotropy as the
// host set it.
ConfigEntry* MiscAnisotropy = nullptr;
ConfigEntry* MiscFastPath = nullptr;

// Binding order is the order in which a first run writes the keys.
const EffectSetting EffectSettingTable[kEffectSettingCount] = {
    {{"Bloom", "Enable", SettingKind::Bool, 0.0f}, &BloomEnable},
    {{"Bloom", "Darkness", SettingKind::Float, 0.6f}, &BloomDarkness},
    {{"Bloom", "DarknessNightAdd", SettingKind::Float, 0.5f}, &BloomDarknessNightAdd},
    {{"Bloom", "Chroma", SettingKind::Float, 1.0f}, &BloomChroma},
    {{"Bloom", "Power", SettingKind::Float, 1.0f}, &BloomPower},
    {{"Bloom", "BlurRadius", SettingKind::Float, 1.0f}, &BloomBlurRadius},
    {{"Bloom", "BlurPasses", SettingKind::Int, 2.0f}, &BloomBlurPasses},
    {{"Bloom", "Debug", SettingKind::Bool, 0.0f}, &BloomDebug},
    {{"ColorCorrection", "Enable", SettingKind::Bool, 0.0f}, &ColorCorrectionEnable},
    {{"ColorCorrection", "Brightness", SettingKind::Float, 0.0f}, &ColorCorrectionBrightness},
    {{"ColorCorrection", "Saturation", SettingKind::Float, 1.0f}, &ColorCorrectionSaturation},
    {{"ColorCorrection", "Contrast", SettingKind::Float, 1.0f}, &ColorCorrectionContrast},
    {{"ColorCorrection", "Gamma", SettingKind::Float, 1.0f}, &ColorCorrectionGamma},
    {{"ColorCorrection", "Hue", SettingKind::Int, 0.0f}, &ColorCorrectionHue},
    {{"Fxaa", "Enable", SettingKind::Bool, 0.0f}, &FxaaEnable},
    {{"Fxaa", "MulReduce", SettingKind::Float, 8.0f}, &FxaaMulReduce},
    {{"Fxaa", "MinReduce", SettingKind::Float, 128.0f}, &FxaaMinReduce},
    {{"Fxaa", "MaxSpan", SettingKind::Float, 8.0f}, &FxaaMaxSpan},
    {{"DOF", "Enable", SettingKind::Bool, 0.0f}, &DofEnable},
    {{"DOF", "BlurPasses", SettingKind::Int, 2.0f}, &DofBlurPasses},
    {{"DOF", "Near", SettingKind::Float, 0.05f}, &DofNear},
    {{"DOF", "Far", SettingKind::Float, 1.0f}, &DofFar},
    {{"DOF", "focusDistance", SettingKind::Float, 0.3f}, &DofFocusDistance},
    {{"DOF", "OnlyOnCutscene", SettingKind::Bool, 0.0f}, &DofOnlyOnCutscene},
    {{"Vignette", "Enable", SettingKind::Bool, 0.0f}, &VignetteEnable},
    {{"Vignette", "Power", SettingKind::Float, 0.5f}, &VignettePower},
    {{"Vignette", "Aspect", SettingKind::Float, 1.0f}, &VignetteAspect},
    {{"Emboss", "Enable", SettingKind::Bool, 0.0f}, &EmbossEnable},
    {{"Emboss", "Power", SettingKind::Float, 0.15f}, &EmbossPower},
    {{"Emboss", "Offset", SettingKind::Float, 1.0f}, &EmbossOffset},
    {{"Emboss", "Angle", SettingKind::Float, 90.0f}, &EmbossAngle},
    {{"Misc", "Trails", SettingKind::Bool, 0.0f}, &MiscTrails},
    {{"Misc", "TrailsIntensity", SettingKind::Float, 0.3f}, &MiscTrailsIntensity},
    {{"Misc", "Anisotropy", SettingKind::Int, 4.0f}, &MiscAnisotropy},
    {{"Misc", "FastPath", SettingKind::Bool, 0.0f}, &MiscFastPath},
};

// Kept out of the table, so BindEffectSettings does not touch it; SetUpSpeedBlur binds it and
// holds the entry itself.
const SettingDef SpeedFXSetting = {"Misc", "SpeedFX", SettingKind::Bool, 0.0f};

// Rows follow the order of the MenuWidget enumerators, so reordering one means reordering the
// other.
const SettingDef MenuWidgetSettings[kMenuWidgetCount] = {
    {"Menu", "Widget_Add", SettingKind::Int, 62.0f},
    {"Menu", "Widget_Minus", SettingKind::Int, 63.0f},
    {"Menu", "Widget_Up", SettingKind::Int, 53.0f},
    {"Menu", "Widget_Down", SettingKind::Int, 52.0f},
    {"Menu", "Widget_Menu", SettingKind::Int, 70.0f},
    {"Menu", "Widget_ExitMenu", SettingKind::Int, 55.0f},
};

// Holds the address of the global, not its value: the global is still null when this is
// initialised and gets its entry later.
BoundedIntSetting BloomBlurPassCount = {&BloomBlurPasses, kMinBlurPasses, kMaxBlurPasses, false};
BoundedIntSetting DofBlurPassCount = {&DofBlurPasses, kMinBlurPasses, kMaxBlurPasses, false};

// Clamps a copy of the stored number and leaves the entry alone. The setting must already be
// bound.
int32_t ReadBoundedInt(BoundedIntSetting& setting)
{
    const ConfigEntry* entry = *setting.entry;
    const int32_t stored = ReadInt(entry);
    // With bounds 0 to 10, a stored 25 gives 10, -3 gives 0 and 4 stays 4.
    const int32_t used = std::clamp(stored, setting.minimum, setting.maximum);
    // The flag is never cleared here, so a second bad value for the same setting is still clamped
    // but not logged.
    if (used != stored && !setting.reported) {
        setting.reported = true;
        LogError("Setting out of bounds: %s/%s = %d; %d is used (%d to %d)", entry->szSection, entry->szKey,
            stored, used, setting.minimum, setting.maximum);
    }
    return used;
}

// The C++ type of the default picks the Bind overload, which fixes the default text and how a
// change from the default is judged. Returns null while the store is not initialised.
ConfigEntry* BindSetting(const SettingDef& def)
{
    if (def.kind == SettingKind::Bool) return cfg->Bind(def.key, def.defaultValue != 0.0f, def.section);
    // Without the cast the float overload would be chosen, and a default of 2 would be written as
    // 2.000000 instead of 2.
    if (def.kind == SettingKind::Int)
        return cfg->Bind(def.key, static_cast<int>(def.defaultValue), def.section);
    return cfg->Bind(def.key, def.defaultValue, def.section);
}

// Bind saves the store after each missing key it fills in. It also allocates a new entry per call,
// so running this again would leave pointers taken earlier on the old entries.
void BindEffectSettings()
{
    for (const EffectSetting& setting : EffectSettingTable) *setting.entry = BindSetting(setting.def);
}

bool EffectSettingsBound()
{
    // Goes through the table rather than the globals by name, so a new row is covered without a
    // change here.
    for (const EffectSetting& setting : EffectSettingTable) {
        if (*setting.entry == nullptr) return false;
    }
    return true;
}
