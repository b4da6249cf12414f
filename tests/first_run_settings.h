// Every key the mod keeps, in binding order, with the text a first run writes for it: shared by
// the unit test of the bindings and the test of a first start in the desktop world.
#pragma once

struct FirstRunSetting {
    const char* section;
    const char* key;
    const char* firstRunText;
};

inline constexpr FirstRunSetting kFirstRunSettings[] = {
    {"Bloom", "Enable", "0"},
    {"Bloom", "Darkness", "0.600000"},
    {"Bloom", "DarknessNightAdd", "0.500000"},
    {"Bloom", "Chroma", "1.000000"},
    {"Bloom", "Power", "1.000000"},
    {"Bloom", "BlurRadius", "1.000000"},
    {"Bloom", "BlurPasses", "2"},
    {"Bloom", "Debug", "0"},
    {"ColorCorrection", "Enable", "0"},
    {"ColorCorrection", "Brightness", "0.000000"},
    {"ColorCorrection", "Saturation", "1.000000"},
    {"ColorCorrection", "Contrast", "1.000000"},
    {"ColorCorrection", "Gamma", "1.000000"},
    {"ColorCorrection", "Hue", "0"},
    {"Fxaa", "Enable", "0"},
    {"Fxaa", "MulReduce", "8.000000"},
    {"Fxaa", "MinReduce", "128.000000"},
    {"Fxaa", "MaxSpan", "8.000000"},
    {"DOF", "Enable", "0"},
    {"DOF", "BlurPasses", "2"},
    {"DOF", "Near", "0.050000"},
    {"DOF", "Far", "1.000000"},
    {"DOF", "focusDistance", "0.300000"},
    {"DOF", "OnlyOnCutscene", "0"},
    {"Vignette", "Enable", "0"},
    {"Vignette", "Power", "0.500000"},
    {"Vignette", "Aspect", "1.000000"},
    {"Emboss", "Enable", "0"},
    {"Emboss", "Power", "0.150000"},
    {"Emboss", "Offset", "1.000000"},
    {"Emboss", "Angle", "90.000000"},
    {"Misc", "Trails", "0"},
    {"Misc", "TrailsIntensity", "0.300000"},
    {"Misc", "Anisotropy", "4"},
    {"Misc", "FastPath", "0"},
    {"Sharpen", "Enable", "0"},
    {"Sharpen", "Strength", "0.500000"},
    {"Misc", "SpeedFX", "0"},
    {"Menu", "Widget_Add", "62"},
    {"Menu", "Widget_Minus", "63"},
    {"Menu", "Widget_Up", "53"},
    {"Menu", "Widget_Down", "52"},
    {"Menu", "Widget_Menu", "70"},
    {"Menu", "Widget_ExitMenu", "55"},
};
