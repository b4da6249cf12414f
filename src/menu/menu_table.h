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
    float step; // of a Float item: what a held Add or Minus changes it by in its first second
};

namespace menurow {

constexpr MenuRow Link(const char* label)
{
    return {label, MenuItemKind::Bool, true, false, false, nullptr, 0, 0, 0};
}
constexpr MenuRow Header(const char* label)
{
    return {label, MenuItemKind::Bool, true, true, false, nullptr, 0, 0, 0};
}
constexpr MenuRow Toggle(const char* label, ConfigEntry** setting)
{
    return {label, MenuItemKind::Bool, false, false, false, setting, 0, 0, 0};
}
constexpr MenuRow Number(const char* label, MenuItemKind kind, ConfigEntry** setting, float minimum,
    float maximum, float step = 0.01f)
{
    return {label, kind, false, false, false, setting, minimum, maximum, step};
}
inline constexpr MenuItemKind kInt = MenuItemKind::Int;

} // namespace menurow

#define LV_MENU_LINK(page, label) menurow::Link(label),
#define LV_MENU_TOGGLE(label, entry) menurow::Toggle(label, &(entry)),
#define LV_MENU_NUMBER(label, kind, entry, minimum, ...)                                                     \
    menurow::Number(label, MenuItemKind::kind, &(entry), minimum, __VA_ARGS__),
#define LV_MENU_PAGE(page, label) menurow::Header(label), LV_MENU_PAGE_##page(LV_MENU_TOGGLE, LV_MENU_NUMBER)
// The placeholder, a link to each page of the effect table, "Save Config", then the pages.
// clang-format off
inline constexpr MenuRow MenuRows[] = {
    {"Text", menurow::kInt, false, false, false, nullptr, 0, 0, 0},
    LV_MENU_PAGES(LV_MENU_LINK)
    {"Save Config", MenuItemKind::Bool, false, false, true, nullptr, 0, 0, 0},
    LV_MENU_PAGES(LV_MENU_PAGE)
};
// clang-format on
#undef LV_MENU_PAGE
#undef LV_MENU_NUMBER
#undef LV_MENU_TOGGLE
#undef LV_MENU_LINK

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
static_assert(kMenuPageCount == kMenuPageIdCount);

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

// The main page: a link to each page, then "Save Config", after the placeholder at index 0; it
// ends where the first page begins.
inline constexpr int32_t kMainPageEnd = MenuPages[0].first;
