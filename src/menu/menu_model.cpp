/*
 * Holds the settings menu's shared state and its fixed tables, and prepares the menu at load.
 * MenuRows says what each row shows and edits, and MenuPages cuts that table into pages by index.
 * Set-up resolves the host functions, binds the widget settings, copies the rows with their
 * current setting values into Menu.items, and hooks the host's 2-D pass last. From then on drawing
 * and input work on Menu.items and Selection, with the row helpers translating between screen rows
 * and table indexes.
 */
#include "menu/menu_model.h"

#include "host/host_symbols.h"
#include "modframe/aml.h"
#include "modframe/log.h"
#include "modframe/modinfo.h"
#include "settings/config.h"
#include "settings/effect_settings.h"

MenuSelection Selection;
// Never destroyed: the host's threads may still draw the menu while the game process exits.
SettingsMenu& Menu = *new SettingsMenu();

namespace {

// The null setting makes ApplyMenuValues skip the row, and the Bool kind keeps StepNumber from
// changing it.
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
// The bounds are floats for both kinds; BoundOf turns them into the item's own kind.
constexpr MenuRow Number(
    const char* label, MenuItemKind kind, ConfigEntry** setting, float minimum, float maximum)
{
    return {label, kind, false, false, false, setting, minimum, maximum};
}
constexpr MenuItemKind kInt = MenuItemKind::Int;
constexpr MenuItemKind kFloat = MenuItemKind::Float;

} // namespace

// A row's position is its table index, which MenuPages and kMainPageEnd repeat as plain numbers:
// adding, removing or moving a row means updating them and kMenuItemCount. The settings are held
// as addresses of pointers, so the table can exist before the settings are bound.
const MenuRow MenuRows[kMenuItemCount] = {
    {"Text", kInt, false, false, false, nullptr, 0, 0},
    Link("FXAA"),
    Link("ColorCorrection"),
    Link("Bloom"),
    Link("DOF"),
    Link("Vignette"),
    Link("Emboss"),
    Link("Misc"),
    {"Save Config", MenuItemKind::Bool, false, false, true, nullptr, 0, 0},

    Header("FXAA"),
    Toggle("Enable", &FxaaEnable),
    Number("MaxSpan", kFloat, &FxaaMaxSpan, 0, 16),
    Number("MulReduce", kFloat, &FxaaMulReduce, 0, 32),
    Number("MinReduce", kFloat, &FxaaMinReduce, 0, 256),

    Header("ColorCorrection"),
    Toggle("Enable", &ColorCorrectionEnable),
    Number("Brightness", kFloat, &ColorCorrectionBrightness, -10, 10),
    Number("Saturation", kFloat, &ColorCorrectionSaturation, -10, 10),
    Number("Contrast", kFloat, &ColorCorrectionContrast, -10, 10),
    Number("Gamma", kFloat, &ColorCorrectionGamma, -10, 10),
    Number("Hue", kInt, &ColorCorrectionHue, 0, 255),

    Header("Bloom"),
    Toggle("Enable", &BloomEnable),
    Toggle("DebugBloom", &BloomDebug),
    Number("Darkness", kFloat, &BloomDarkness, -5, 5),
    Number("DarknessNightAdd", kFloat, &BloomDarknessNightAdd, -5, 5),
    Number("Chroma", kFloat, &BloomChroma, 0, 10),
    Number("Power", kFloat, &BloomPower, 0, 20),
    Number("BlurRadius", kFloat, &BloomBlurRadius, 0, 20),
    Number("BlurPasses", kInt, &BloomBlurPasses, kMinBlurPasses, kMaxBlurPasses),

    Header("DOF"),
    Toggle("Enable", &DofEnable),
    Toggle("OnlyOnCutscene", &DofOnlyOnCutscene),
    Number("BlurPasses", kInt, &DofBlurPasses, kMinBlurPasses, kMaxBlurPasses),
    Number("BlurDist", kFloat, &DofFocusDistance, 0, 5),
    Number("Near", kFloat, &DofNear, 0, 1),
    Number("Far", kFloat, &DofFar, 0, 1),

    Header("Vignette"),
    Toggle("Enable", &VignetteEnable),
    Number("Power", kFloat, &VignettePower, 0, 10),
    Number("Aspect", kFloat, &VignetteAspect, 0, 10),

    Header("Emboss"),
    Toggle("Enable", &EmbossEnable),
    Number("Power", kFloat, &EmbossPower, 0, 2),
    Number("Offset", kFloat, &EmbossOffset, 0, 5),
    Number("Angle", kFloat, &EmbossAngle, 0, 360),

    Header("Misc"),
    Number("Anisotropy", kInt, &MiscAnisotropy, 0, 16),
    Toggle("Trails", &MiscTrails),
    Number("TrailsIntensity", kFloat, &MiscTrailsIntensity, 0, 1),
    Toggle("FastPath", &MiscFastPath),
};

// Entries follow the order of the main-page links. Each starts at its header, ends one past its
// last row, and has a rowOffset one below its first index. For ColorCorrection, {14, 21, 13} draws
// header 14 in row 1 and Hue, index 20, in row 7; the row count is 21 - 13 = 8, so the cursor runs
// from 1 to 7.
const MenuPage MenuPages[kMenuPageCount] = {
    {9, 14, 8},
    {14, 21, 13},
    {21, 30, 20},
    {30, 37, 29},
    {37, 41, 36},
    {41, 46, 40},
    {46, 51, 45},
};

// The inPage test is needed because ReturnToMainPage leaves the last page's rowOffset in place.
int32_t MenuRowCount() { return Menu.inPage ? Selection.end - Selection.rowOffset : Selection.end; }
int32_t SelectedItemIndex()
{
    return Menu.inPage ? Selection.cursor + Selection.rowOffset : Selection.cursor;
}
// Inverse of SelectedItemIndex: with rowOffset 13, cursor 3 selects index 16, and index 16 is
// drawn in row 3.
int32_t MenuRowOf(int32_t index) { return Menu.inPage ? index - Selection.rowOffset : index; }

namespace {

MenuValue BoundOf(const MenuRow& row, float bound)
{
    MenuValue value{};
    if (row.kind == MenuItemKind::Int) value.asInt = static_cast<int32_t>(bound);
    if (row.kind == MenuItemKind::Float) value.asFloat = bound;
    return value;
}

// Dereferences the bound setting, so it may run only once every setting in the table is bound.
MenuValue StartValueOf(const MenuRow& row)
{
    MenuValue value{}; // links, headers and the action start false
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
    // Items must keep the order of MenuRows, since ApplyMenuValues pairs the two by index.
    Menu.items.clear();
    for (const MenuRow& row : MenuRows) {
        Menu.items.push_back({row.label, row.kind, row.isLink, row.isBack, row.isAction, StartValueOf(row),
            BoundOf(row, row.minimum), BoundOf(row, row.maximum)});
    }
}

bool ResolveMenuSymbols()
{
    bool found = host::Resolve(Menu.CFont_SetScale, "_ZN5CFont8SetScaleEf");
    // The &= does not short-circuit, so the remaining symbols are still looked up after one is
    // missing.
    found &= host::Resolve(Menu.CFont_SetFontStyle, "_ZN5CFont12SetFontStyleEh");
    found &= host::Resolve(Menu.CFont_SetOrientation, "_ZN5CFont14SetOrientationEh");
    // The mangled name takes a CRGBA by value while the field takes a pointer, so callers pass the
    // address of a colour; CFont_SetColor is the same.
    found &= host::Resolve(Menu.CFont_SetDropColor, "_ZN5CFont12SetDropColorE5CRGBA");
    found &= host::Resolve(Menu.CFont_SetColor, "_ZN5CFont8SetColorE5CRGBA");
    found &= host::Resolve(Menu.CFont_PrintString, "_ZN5CFont11PrintStringEffPt");
    found &= host::Resolve(Menu.AsciiToGxtChar, "_Z14AsciiToGxtCharPKcPt");
    found &= host::Resolve(Menu.CSprite2d_DrawRect, "_ZN9CSprite2d8DrawRectERK5CRectRK5CRGBA");
    found &= host::Resolve(Menu.CPlayerInfo_MakePlayerSafe, "_ZN11CPlayerInfo14MakePlayerSafeEbf");
    found &= host::Resolve(
        Menu.CTouchInterface_IsTouched, "_ZN15CTouchInterface9IsTouchedENS_9WidgetIDsEP9CVector2Di");
    // This is a data symbol, passed to MakePlayerSafe as its object.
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
        // Field i takes the setting defined at MenuWidgetSettings[i], so both arrays must stay in
        // the same order.
        Menu.*kWidgetFields[i] = BindSetting(def);
        // A failed binding does not end the loop, so each missing setting gets its own log line.
        if (Menu.*kWidgetFields[i] != nullptr) continue;
        LogError("Setting not bound: %s/%s", def.section, def.key);
        bound = false;
    }
    return bound;
}

} // namespace

void SetUpMenu()
{
    bool found = ResolveMenuSymbols();
    bool bound = BindMenuWidgets();
    // The items show the effect settings, which the renderer's set-up bound.
    bound &= EffectSettingsBound();
    // Building reads through the settings' pointers, hence the test; missing host symbols do not
    // matter here.
    if (bound) BuildMenuItems();

    void* render2dStuff = host::FindHostSymbol("_Z13Render2dStuffv");
    // The screen size and the clock come from the renderer's set-up.
    found &= render2dStuff != nullptr && host::RsGlobal != nullptr &&
        host::CTimer_m_snTimeInMilliseconds != nullptr;
    // Returning before the hook leaves the host's drawing function as it was.
    if (!found || !bound) {
        LogError("Settings menu left out: the host or the settings store lacks what it needs");
        return;
    }
    // Hooking comes last because MenuRender2dStuff calls through Menu's pointers without checking
    // them. The loader stores the way back to the host's function in hostRender2dStuff, which the
    // replacement calls first.
    aml->HookFunction(render2dStuff, reinterpret_cast<void*>(MenuRender2dStuff),
        reinterpret_cast<void**>(&Menu.hostRender2dStuff));
}
