// The menu's item table as built at load: what each row shows and the setting it edits, if any.
// The main page's links come first, then each page from its header row to the next header: the
// pages and their count are read off the header rows.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "settings/effect_settings.h"

enum class MenuItemKind : int32_t { Int = 0, Float = 1, Bool = 2 };

// Bounds are of the item's kind; every integer bound is exact in a float.
struct MenuRow {
    const char* label;
    MenuItemKind kind;
    bool isLink;   // main page: opens an effect page; inside a page: the page header
    bool isBack;   // page header: returns to the main page
    bool isAction; // "Save Config"
    ConfigEntry** setting;
    float minimum;
    float maximum;
};

namespace menurow {

constexpr MenuRow Link(const char* label)
{
    return {label, MenuItemKind::Bool, true, false, false, nullptr, 0, 0};
}
constexpr MenuRow Header(const char* label)
{
    return {label, MenuItemKind::Bool, true, true, false, nullptr, 0, 0};
}
constexpr MenuRow Toggle(const char* label, ConfigEntry** setting)
{
    return {label, MenuItemKind::Bool, false, false, false, setting, 0, 0};
}
constexpr MenuRow Number(
    const char* label, MenuItemKind kind, ConfigEntry** setting, float minimum, float maximum)
{
    return {label, kind, false, false, false, setting, minimum, maximum};
}
inline constexpr MenuItemKind kInt = MenuItemKind::Int;
inline constexpr MenuItemKind kFloat = MenuItemKind::Float;

} // namespace menurow

inline constexpr MenuRow MenuRows[] = {
    {"Text", menurow::kInt, false, false, false, nullptr, 0, 0},
    menurow::Link("FXAA"),
    menurow::Link("ColorCorrection"),
    menurow::Link("Bloom"),
    menurow::Link("DOF"),
    menurow::Link("Vignette"),
    menurow::Link("Emboss"),
    menurow::Link("Misc"),
    {"Save Config", MenuItemKind::Bool, false, false, true, nullptr, 0, 0},

    menurow::Header("FXAA"),
    menurow::Toggle("Enable", &FxaaEnable),
    menurow::Number("MaxSpan", menurow::kFloat, &FxaaMaxSpan, 0, 16),
    menurow::Number("MulReduce", menurow::kFloat, &FxaaMulReduce, 0, 32),
    menurow::Number("MinReduce", menurow::kFloat, &FxaaMinReduce, 0, 256),

    menurow::Header("ColorCorrection"),
    menurow::Toggle("Enable", &ColorCorrectionEnable),
    menurow::Number("Brightness", menurow::kFloat, &ColorCorrectionBrightness, -10, 10),
    menurow::Number("Saturation", menurow::kFloat, &ColorCorrectionSaturation, -10, 10),
    menurow::Number("Contrast", menurow::kFloat, &ColorCorrectionContrast, -10, 10),
    menurow::Number("Gamma", menurow::kFloat, &ColorCorrectionGamma, -10, 10),
    menurow::Number("Hue", menurow::kInt, &ColorCorrectionHue, 0, 255),

    menurow::Header("Bloom"),
    menurow::Toggle("Enable", &BloomEnable),
    menurow::Toggle("DebugBloom", &BloomDebug),
    menurow::Number("Darkness", menurow::kFloat, &BloomDarkness, -5, 5),
    menurow::Number("DarknessNightAdd", menurow::kFloat, &BloomDarknessNightAdd, -5, 5),
    menurow::Number("Chroma", menurow::kFloat, &BloomChroma, 0, 10),
    menurow::Number("Power", menurow::kFloat, &BloomPower, 0, 20),
    menurow::Number("BlurRadius", menurow::kFloat, &BloomBlurRadius, 0, 20),
    menurow::Number("BlurPasses", menurow::kInt, &BloomBlurPasses, kMinBlurPasses, kMaxBlurPasses),

    menurow::Header("DOF"),
    menurow::Toggle("Enable", &DofEnable),
    menurow::Toggle("OnlyOnCutscene", &DofOnlyOnCutscene),
    menurow::Number("BlurPasses", menurow::kInt, &DofBlurPasses, kMinBlurPasses, kMaxBlurPasses),
    menurow::Number("BlurDist", menurow::kFloat, &DofFocusDistance, 0, 5),
    menurow::Number("Near", menurow::kFloat, &DofNear, 0, 1),
    menurow::Number("Far", menurow::kFloat, &DofFar, 0, 1),

    menurow::Header("Vignette"),
    menurow::Toggle("Enable", &VignetteEnable),
    menurow::Number("Power", menurow::kFloat, &VignettePower, 0, 10),
    menurow::Number("Aspect", menurow::kFloat, &VignetteAspect, 0, 10),

    menurow::Header("Emboss"),
    menurow::Toggle("Enable", &EmbossEnable),
    menurow::Number("Power", menurow::kFloat, &EmbossPower, 0, 2),
    menurow::Number("Offset", menurow::kFloat, &EmbossOffset, 0, 5),
    menurow::Number("Angle", menurow::kFloat, &EmbossAngle, 0, 360),

    menurow::Header("Misc"),
    menurow::Number("Anisotropy", menurow::kInt, &MiscAnisotropy, 0, 16),
    menurow::Toggle("Trails", &MiscTrails),
    menurow::Number("TrailsIntensity", menurow::kFloat, &MiscTrailsIntensity, 0, 1),
    menurow::Toggle("FastPath", &MiscFastPath),
};

inline constexpr int kMenuItemCount = static_cast<int>(std::size(MenuRows));

namespace menurow {

inline constexpr int CountPages()
{
    int pages = 0;
    for (const MenuRow& row : MenuRows) pages += row.isBack;
    return pages;
}

} // namespace menurow

// The page that the link on main-page row r opens is MenuPages[r - 1]: from its header row up to
// the next header. Inside a page, table index `rowOffset` is drawn as row 0, the header as row 1.
struct MenuPage {
    int32_t first;
    int32_t end;
    int32_t rowOffset;
};
inline constexpr int kMenuPageCount = menurow::CountPages();

namespace menurow {

inline constexpr std::array<MenuPage, kMenuPageCount> MakePages()
{
    std::array<MenuPage, kMenuPageCount> pages{};
    int page = -1;
    for (int32_t index = 0; index < kMenuItemCount; ++index) {
        if (!MenuRows[index].isBack) continue;
        if (page >= 0) pages[page].end = index;
        pages[++page] = {index, kMenuItemCount, index - 1};
    }
    return pages;
}

} // namespace menurow

inline constexpr std::array<MenuPage, kMenuPageCount> MenuPages = menurow::MakePages();

namespace menurow {

inline constexpr bool SameText(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) { }
    return *a == *b;
}

// Main-page row r links the page whose header bears its label.
inline constexpr bool EveryPageHasItsLink()
{
    for (int row = 1; row <= kMenuPageCount; ++row) {
        const MenuRow& link = MenuRows[row];
        if (!link.isLink || link.isBack || !SameText(link.label, MenuRows[MenuPages[row - 1].first].label))
            return false;
    }
    return true;
}
static_assert(EveryPageHasItsLink());

} // namespace menurow

// The main page: its links and its action from table index 1, one to a row, index 0 being a
// placeholder; it ends where the first page begins.
inline constexpr int32_t kMainPageEnd = MenuPages[0].first;
