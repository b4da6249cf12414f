#include "menu/menu_model.h"

#include "host/host_symbols.h"
#include "modframe/log_texts.h"
#include "modframe/modinfo.h"
#include "settings/config.h"
#include "settings/effect_settings.h"

MenuSelection Selection;
// Never destroyed: the host's threads may still draw the menu while the game process exits.
SettingsMenu& Menu = *new SettingsMenu();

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

MenuValue StartValueOf(const MenuRow& row)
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
    const ConfigEntry* entry = *row.setting;
    if (row.kind == MenuItemKind::Float) value.asFloat = ReadFloat(entry);
    if (row.kind == MenuItemKind::Int) value.asInt = ReadInt(entry);
    if (row.kind == MenuItemKind::Bool) value.asBool = ReadSwitch(entry);
    return value;
}

void BuildMenuItems()
{
    Menu.items.clear();
    for (const MenuRow& row : MenuRows) {
        Menu.items.push_back({row.label, row.kind, row.isLink, row.isBack, row.isAction, StartValueOf(row),
            BoundOf(row, row.minimum), BoundOf(row, row.maximum)});
    }
}

bool ResolveMenuSymbols()
{
    bool found = host::Resolve(Menu.CFont_SetScale, "_ZN5CFont8SetScaleEf");
    found &= host::Resolve(Menu.CFont_SetFontStyle, "_ZN5CFont12SetFontStyleEh");
    found &= host::Resolve(Menu.CFont_SetOrientation, "_ZN5CFont14SetOrientationEh");
    found &= host::Resolve(Menu.CFont_SetDropColor, "_ZN5CFont12SetDropColorE5CRGBA");
    found &= host::Resolve(Menu.CFont_SetColor, "_ZN5CFont8SetColorE5CRGBA");
    found &= host::Resolve(Menu.CFont_PrintString, "_ZN5CFont11PrintStringEffPt");
    found &= host::Resolve(Menu.AsciiToGxtChar, "_Z14AsciiToGxtCharPKcPt");
    found &= host::Resolve(Menu.CSprite2d_DrawRect, "_ZN9CSprite2d8DrawRectERK5CRectRK5CRGBA");
    found &= host::Resolve(Menu.CPlayerInfo_MakePlayerSafe, "_ZN11CPlayerInfo14MakePlayerSafeEbf");
    found &= host::Resolve(
        Menu.CTouchInterface_IsTouched, "_ZN15CTouchInterface9IsTouchedENS_9WidgetIDsEP9CVector2Di");
    found &= host::Resolve(Menu.players, "_ZN6CWorld7PlayersE");
    return found;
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
        if (Menu.*kWidgetFields[i] != nullptr) continue;
        logline::SettingNotBound(def.section, def.key);
        bound = false;
    }
    return bound;
}

} // namespace

void* PrepareMenu()
{
    bool found = ResolveMenuSymbols();
    bool bound = BindMenuWidgets();
    // The items show the effect settings, which the renderer's set-up bound.
    bound &= EffectSettingsBound();
    if (bound) BuildMenuItems();

    void* render2dStuff = host::FindHostSymbol("_Z13Render2dStuffv");
    // The screen size and the clock come from the renderer's set-up.
    found &= render2dStuff != nullptr && host::RsGlobal != nullptr &&
        host::CTimer_m_snTimeInMilliseconds != nullptr;
    if (!found || !bound) {
        logline::MenuLeftOut();
        return nullptr;
    }
    return render2dStuff;
}
