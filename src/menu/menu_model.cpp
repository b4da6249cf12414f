/*
 * Holds the menu's shared state, converts between table indexes and drawn rows, and fills the
 * items from MenuRows. PrepareMenu binds the widgets and builds the items, and needs the effect
 * settings bound before it runs. TakeSettingValues later refreshes those items in place, relying
 * on item i standing for MenuRows[i].
 */
#include "menu/menu_model.h"

#include "host/host_symbols.h"
#include "modframe/log_texts.h"
#include "modframe/modinfo.h"
#include "settings/config.h"
#include "settings/effect_settings.h"

MenuSelection Selection;
// Never destroyed: the host's threads may still draw the menu while the game process exits.
SettingsMenu& Menu = *new SettingsMenu();

// Selection.end is a table index, so inside a page the offset comes off: with end 17 and rowOffset
// 11 there are 6 rows, the blank row 0 and rows 1 to 5.
int32_t MenuRowCount() { return Menu.inPage ? Selection.end - Selection.rowOffset : Selection.end; }
int32_t SelectedItemIndex()
{
    return Menu.inPage ? Selection.cursor + Selection.rowOffset : Selection.cursor;
}
int32_t MenuRowOf(int32_t index) { return Menu.inPage ? index - Selection.rowOffset : index; }
bool OnStatsPage() { return Menu.inPage && Selection.first == MenuPages[kStatsPage].first; }

namespace {

MenuValue BoundOf(const MenuRow& row, float bound)
{
    MenuValue value{};
    if (row.kind == MenuItemKind::Int) value.asInt = static_cast<int32_t>(bound);
    if (row.kind == MenuItemKind::Float) value.asFloat = bound;
    return value;
}

MenuValue ValueOf(const MenuRow& row)
{
    MenuValue value{}; // links, headers and the action start false
    if (row.kind == MenuItemKind::Figure) {
        value.asInt = row.figure;
        return value;
    }
    if (row.setting == nullptr) {
        if (row.kind == MenuItemKind::Int) value.asInt = 1; // the placeholder
        return value;
    }
    // The table holds the address of the entry pointer, so the pointer is read only now and must
    // have been bound by then.
    const ConfigEntry* entry = *row.setting;
    if (row.kind == MenuItemKind::Float) value.asFloat = ReadFloat(entry);
    if (row.kind == MenuItemKind::Int) value.asInt = ReadInt(entry);
    if (row.kind == MenuItemKind::Bool) value.asBool = ReadSwitch(entry);
    return value;
}

void BuildMenuItems()
{
    // Cleared first, since a second build would otherwise append a duplicate set.
    Menu.items.clear();
    for (const MenuRow& row : MenuRows) {
        Menu.items.push_back({row.label, row.kind, row.isLink, row.isBack, row.isAction, ValueOf(row),
            BoundOf(row, row.minimum), BoundOf(row, row.maximum)});
    }
}

// In the order of MenuWidget, which is the binding order.
ConfigEntry* SettingsMenu::*const kWidgetFields[kMenuWidgetCount] = {
    &SettingsMenu::widgetAdd,
    &SettingsMenu::widgetMinus,
    &SettingsMenu::widgetUp,
    &SettingsMenu::widgetDown,
    &SettingsMenu::widgetMenu,
    &SettingsMenu::widgetExitMenu,
};

bool BindMenuWidgets()
{
    bool bound = true;
    for (int i = 0; i < kMenuWidgetCount; ++i) {
        const SettingDef& def = MenuWidgetSettings[i];
        Menu.*kWidgetFields[i] = BindSetting(def);
        // A failure does not end the loop, so every widget setting that cannot be bound is logged.
        if (Menu.*kWidgetFields[i] != nullptr) continue;
        logline::SettingNotBound(def.section, def.key);
        bound = false;
    }
    return bound;
}

} // namespace

// Needs the items built already; rows without a setting keep their values.
void TakeSettingValues()
{
    for (int i = 0; i < kMenuItemCount; ++i) {
        if (MenuRows[i].setting != nullptr) Menu.items[i].value = ValueOf(MenuRows[i]);
    }
}

void* PrepareMenu()
{
    bool found = LV_HOST_RESOLVE(Menu, Menu, HostPhase::AtSetUp);
    bool bound = BindMenuWidgets();
    // The items show the effect settings, which the renderer's set-up bound.
    bound &= EffectSettingsBound();
    // ValueOf reads through the bound entries, so nothing is built if a binding failed.
    if (bound) BuildMenuItems();

    void* render2dStuff = host::FindHostSymbol(HostSymbol::Menu_Render2dStuff);
    found &= render2dStuff != nullptr;
    if (!found || !bound) {
        logline::MenuLeftOut();
        return nullptr;
    }
    return render2dStuff;
}
