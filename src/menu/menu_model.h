// The in-game settings menu: its state, its item table and pages, and the operations that set it
// up, draw it and run it inside the host's 2-D drawing pass.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host_layout.h"
#include "host/host_symbol_table.h"
#include "menu/menu_table.h"
#include "modframe/log.h"

// One 32-bit word, read in the form of the item's kind; a bool lives in the first byte.
union MenuValue {
    int32_t asInt;
    float asFloat;
    bool asBool;
};
static_assert(sizeof(MenuValue) == 4);

// One row of the menu, copied by value: its MenuRow's label, kind and roles, and its value and
// bounds in the form of its kind. The bounds of Bool items are never set nor read.
struct MenuItem {
    const char* label;
    MenuItemKind kind;
    bool isLink, isBack, isAction;
    MenuValue value;
    MenuValue minimum;
    MenuValue maximum;
};

// Which page and row are shown. Inside a page, table index `rowOffset` is drawn as row 0.
struct MenuSelection {
    int32_t cursor = 1;
    int32_t end = kMainPageEnd;
    int32_t first = 1;
    int32_t rowOffset = 1;
};
extern MenuSelection Selection;

// Zero-filled at load, filled in by SetUpMenu, kept for the life of the process.
struct SettingsMenu {
    bool isOpen;
    bool inPage;
    // The menu's own record of host symbols (host/host_symbol_table.h).
    LV_HOST_RECORD(Menu)
    ConfigEntry* widgetAdd;
    ConfigEntry* widgetMinus;
    ConfigEntry* widgetUp;
    ConfigEntry* widgetDown;
    ConfigEntry* widgetMenu;
    ConfigEntry* widgetExitMenu;
    uint32_t holdStartMs;  // host time at which the current Add/Minus hold began; 0: none
    uint32_t lastActionMs; // host time of the last cursor move, toggle or save
    void (*hostRender2dStuff)();
    std::vector<MenuItem> items;
};
extern SettingsMenu& Menu;

// Rows of the shown page, the blank row 0 included.
int32_t MenuRowCount();
// Table index of the selected item.
int32_t SelectedItemIndex();
// The row in which table index `index` is drawn.
int32_t MenuRowOf(int32_t index);
// Whether the page shown is the Stats page.
bool OnStatsPage();

// Resolves the menu's host symbols, binds the widget settings and builds the item table. Returns
// the host function that the menu hooks, Render2dStuff; null when the host or the store lacks
// what the menu needs (logged).
void* PrepareMenu();

// Draws the open menu; reads the menu's state and changes nothing.
void DrawMenu();
inline constexpr int kMenuTextBytes = 120;
// printf into a 120-byte text buffer, cut at its end.
void FormatMenuText(char (&text)[kMenuTextBytes], const char* format, ...) LV_PRINTF(2, 3);

// The replacement of the host's Render2dStuff: opens, closes, draws and runs the menu.
void MenuRender2dStuff();
// Cursor, pages, numbers, toggles, apply and save; each frame the menu is open, after DrawMenu.
void HandleMenuInput();
// Writes every item that edits a setting into that setting.
void ApplyMenuValues();
// Takes every item that edits a setting back from that setting, as the menu opens: a value that
// another writer of the store (a tool beside the game) put there shows, and is not overwritten.
// The menu alone writes them otherwise, so they hold what the items hold already.
void TakeSettingValues();
// True while the host reports the widget whose id the setting holds as touched.
bool IsWidgetTouched(const ConfigEntry* widget);
