// The one table of the effects. Every list that names effects is expanded from it: the frame's
// switches, both paths' stages, the per-pixel group, the programs, the menu's pages and links and
// the statistics rows. Plain lists of names, so that any floor (and the desktop world's tools) can
// expand them; a name is looked up only where a list is expanded.
#pragma once

// The effects in the frame's order.
// X(id, switch entry, stage kind, menu page, statistics label)
//   stage kind: Neighbourhood (one draw that reads around each pixel), BlurChain (a layer taken
//   from the frame, blurred, drawn back with it), BlurLayer (the same, whose draw back the fast
//   path folds into its per-pixel draw, as its first part), PerPixel
//   (one draw that the fast path folds into its per-pixel draw; it may read a few neighbours of
//   the image it is given)
#define LV_EFFECTS(X)                                                                                        \
    X(Fxaa, FxaaEnable, Neighbourhood, Fxaa, "FXAA")                                                         \
    X(DepthOfField, DofEnable, BlurLayer, Dof, "Depth of field")                                             \
    X(Bloom, BloomEnable, BlurLayer, Bloom, "Bloom")                                                         \
    X(Sharpen, SharpenEnable, PerPixel, Sharpen, "Sharpen")                                                  \
    X(ColorCorrection, ColorCorrectionEnable, PerPixel, ColorCorrection, "Colour correction")                \
    X(Vignette, VignetteEnable, PerPixel, Vignette, "Vignette")                                              \
    X(Emboss, EmbossEnable, PerPixel, Emboss, "Emboss")                                                      \
    X(Trails, MiscTrails, PerPixel, Misc, "Trails")

// The programs, one per shader file, in the order they are made.
// X(handle, file, effect id or `None`, when it is made)
//   AtStart: with the others at the first emu_SetAltRenderTarget; AtFirstUse: the first frame its
//   effect runs, so that a later effect changes nothing while it is off
#define LV_EFFECT_PROGRAMS(X)                                                                                \
    X(grading, "grading.glsl", None, AtStart)                                                                \
    X(fxaa, "fxaa.glsl", Fxaa, AtStart)                                                                      \
    X(colorCorrection, "colorCorrection.glsl", ColorCorrection, AtStart)                                     \
    X(vignette, "vignette.glsl", Vignette, AtStart)                                                          \
    X(bloom, "bloom.glsl", Bloom, AtStart)                                                                   \
    X(bloomBlur, "bloom_blur.glsl", Bloom, AtStart)                                                          \
    X(bloomDarken, "bloom_darken.glsl", Bloom, AtStart)                                                      \
    X(dof, "DOF.glsl", DepthOfField, AtStart)                                                                \
    X(dofBlur, "DOF_blur.glsl", DepthOfField, AtStart)                                                       \
    X(emboss, "emboss.glsl", Emboss, AtStart)                                                                \
    X(trails, "trails.glsl", Trails, AtStart)                                                                \
    X(sharpen, "sharpen.glsl", Sharpen, AtFirstUse)

// The file of the fast path's one per-pixel draw, made the first time that path needs it; its
// statistics row.
inline constexpr char kCombinedShaderFile[] = "combined.glsl";
inline constexpr char kCombinedStatsLabel[] = "Per-pixel (fast)";

// The menu's pages in the main page's order, each linked from it; X(page, label).
#define LV_MENU_PAGES(X)                                                                                     \
    X(Fxaa, "FXAA")                                                                                          \
    X(ColorCorrection, "ColorCorrection")                                                                    \
    X(Bloom, "Bloom")                                                                                        \
    X(Dof, "DOF")                                                                                            \
    X(Vignette, "Vignette")                                                                                  \
    X(Emboss, "Emboss")                                                                                      \
    X(Sharpen, "Sharpen")                                                                                    \
    X(Misc, "Misc")

// The rows of each page under its header: TOGGLE(label, entry) and
// NUMBER(label, Int or Float, entry, minimum, maximum[, step of a float, 0.01 by default]).
#define LV_MENU_PAGE_Fxaa(TOGGLE, NUMBER)                                                                    \
    TOGGLE("Enable", FxaaEnable)                                                                             \
    NUMBER("MaxSpan", Float, FxaaMaxSpan, 0, 16)                                                             \
    NUMBER("MulReduce", Float, FxaaMulReduce, 0, 32)                                                         \
    NUMBER("MinReduce", Float, FxaaMinReduce, 0, 256)
#define LV_MENU_PAGE_ColorCorrection(TOGGLE, NUMBER)                                                         \
    TOGGLE("Enable", ColorCorrectionEnable)                                                                  \
    NUMBER("Brightness", Float, ColorCorrectionBrightness, -10, 10)                                          \
    NUMBER("Saturation", Float, ColorCorrectionSaturation, -10, 10)                                          \
    NUMBER("Contrast", Float, ColorCorrectionContrast, -10, 10)                                              \
    NUMBER("Gamma", Float, ColorCorrectionGamma, -10, 10)                                                    \
    NUMBER("Hue", Int, ColorCorrectionHue, 0, 255)
#define LV_MENU_PAGE_Bloom(TOGGLE, NUMBER)                                                                   \
    TOGGLE("Enable", BloomEnable)                                                                            \
    TOGGLE("DebugBloom", BloomDebug)                                                                         \
    NUMBER("Darkness", Float, BloomDarkness, -5, 5)                                                          \
    NUMBER("DarknessNightAdd", Float, BloomDarknessNightAdd, -5, 5)                                          \
    NUMBER("Chroma", Float, BloomChroma, 0, 10)                                                              \
    NUMBER("Power", Float, BloomPower, 0, 20)                                                                \
    NUMBER("BlurRadius", Float, BloomBlurRadius, 0, 20)                                                      \
    NUMBER("BlurPasses", Int, BloomBlurPasses, kMinBlurPasses, kMaxBlurPasses)
#define LV_MENU_PAGE_Dof(TOGGLE, NUMBER)                                                                     \
    TOGGLE("Enable", DofEnable)                                                                              \
    TOGGLE("OnlyOnCutscene", DofOnlyOnCutscene)                                                              \
    NUMBER("BlurPasses", Int, DofBlurPasses, kMinBlurPasses, kMaxBlurPasses)                                 \
    NUMBER("BlurDist", Float, DofFocusDistance, 0, 5)                                                        \
    NUMBER("Near", Float, DofNear, 0, 1)                                                                     \
    NUMBER("Far", Float, DofFar, 0, 1)
#define LV_MENU_PAGE_Vignette(TOGGLE, NUMBER)                                                                \
    TOGGLE("Enable", VignetteEnable)                                                                         \
    NUMBER("Power", Float, VignettePower, 0, 10)                                                             \
    NUMBER("Aspect", Float, VignetteAspect, 0, 10)
#define LV_MENU_PAGE_Emboss(TOGGLE, NUMBER)                                                                  \
    TOGGLE("Enable", EmbossEnable)                                                                           \
    NUMBER("Power", Float, EmbossPower, 0, 2)                                                                \
    NUMBER("Offset", Float, EmbossOffset, 0, 5)                                                              \
    NUMBER("Angle", Float, EmbossAngle, 0, 360)
#define LV_MENU_PAGE_Sharpen(TOGGLE, NUMBER)                                                                 \
    TOGGLE("Enable", SharpenEnable)                                                                          \
    NUMBER("Strength", Float, SharpenStrength, 0, 1, 0.05f)
#define LV_MENU_PAGE_Misc(TOGGLE, NUMBER)                                                                    \
    NUMBER("Anisotropy", Int, MiscAnisotropy, 0, 16)                                                         \
    TOGGLE("Trails", MiscTrails)                                                                             \
    NUMBER("TrailsIntensity", Float, MiscTrailsIntensity, 0, 1)                                              \
    TOGGLE("FastPath", MiscFastPath)                                                                         \
    TOGGLE("Stats", MiscStats)

// The settings that later effects add, bound after every other effect setting, in this order:
// X(entry global, section, key, kind, default), as in the settings table.
#define LV_LATER_EFFECT_SETTINGS(X)                                                                          \
    X(SharpenEnable, "Sharpen", "Enable", Bool, 0.0f)                                                        \
    X(SharpenStrength, "Sharpen", "Strength", Float, 0.5f)

enum class StageKind : unsigned char { Neighbourhood, BlurChain, BlurLayer, PerPixel };

#define LV_EFFECT_ID(id, entry, kind, page, label) id,
// `None`: a program that belongs to no effect.
enum class EffectId : int { LV_EFFECTS(LV_EFFECT_ID) Count, None = -1 };
#undef LV_EFFECT_ID
inline constexpr int kEffectCount = static_cast<int>(EffectId::Count);

#define LV_MENU_PAGE_ID(page, label) page,
enum class MenuPageId : int { LV_MENU_PAGES(LV_MENU_PAGE_ID) Count };
#undef LV_MENU_PAGE_ID
inline constexpr int kMenuPageIdCount = static_cast<int>(MenuPageId::Count);

// Each effect's stage kind, page and statistics label, by EffectId.
struct EffectRow {
    const char* statsLabel;
    StageKind kind;
    MenuPageId page;
};
#define LV_EFFECT_ROW(id, entry, kind, page, label) {label, StageKind::kind, MenuPageId::page},
inline constexpr EffectRow EffectRows[kEffectCount] = {LV_EFFECTS(LV_EFFECT_ROW)};
#undef LV_EFFECT_ROW

// The per-pixel effects come last: the fast path draws them together after the other stages.
inline constexpr bool PerPixelEffectsComeLast()
{
    for (int effect = 1; effect < kEffectCount; ++effect) {
        if (EffectRows[effect - 1].kind == StageKind::PerPixel &&
            EffectRows[effect].kind != StageKind::PerPixel)
            return false;
    }
    return true;
}
static_assert(PerPixelEffectsComeLast());

// True when each of the `count` values 0 to count - 1 is `of` some row of `rows`.
template <typename Row, int N, typename Of>
constexpr bool EachIsOfARow(const Row (&rows)[N], int count, Of of)
{
    for (int value = 0; value < count; ++value) {
        bool found = false;
        for (const Row& row : rows) found = found || of(row) == value;
        if (!found) return false;
    }
    return true;
}

// Every page is some effect's: a page nothing is tuned on would be a link to nowhere.
static_assert(EachIsOfARow(
    EffectRows, kMenuPageIdCount, [](const EffectRow& row) { return static_cast<int>(row.page); }));

// The programs in the order they are made, with the effect whose statistics row they count for.
struct ProgramRow {
    const char* file;
    EffectId effect;
    bool atStart;
};
inline constexpr bool AtStart = true;
inline constexpr bool AtFirstUse = false;
#define LV_PROGRAM_ROW(handle, file, effect, when) {file, EffectId::effect, when},
inline constexpr ProgramRow ProgramRows[] = {LV_EFFECT_PROGRAMS(LV_PROGRAM_ROW)};
#undef LV_PROGRAM_ROW
inline constexpr int kProgramCount = sizeof ProgramRows / sizeof ProgramRows[0];

// Every effect draws with a program of its own.
static_assert(EachIsOfARow(
    ProgramRows, kEffectCount, [](const ProgramRow& row) { return static_cast<int>(row.effect); }));
