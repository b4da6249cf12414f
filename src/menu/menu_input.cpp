#include <cstdint>

#include "host/host_symbols.h"
#include "host/thread_check.h"
#include "menu/menu_model.h"
#include "modframe/modinfo.h"
#include "settings/config.h"
#include "settings/effect_settings.h"
#include "settings/gpu_figures.h"

namespace {

// Cursor moves, toggles and saves share one wait.
constexpr uint32_t kActionWaitMs = 200;
constexpr uint32_t kHoldStepMs = 1000;
constexpr float kPlayerSafeValue = 10.0f;

uint32_t Now() { return *Menu.CTimer_m_snTimeInMilliseconds; }

// Unsigned differences stay right across a wrap of the host clock.
bool ActionWaitOver(uint32_t now) { return now - Menu.lastActionMs >= kActionWaitMs; }

void OpenPage(int32_t mainRow)
{
    const MenuPage& page = MenuPages[mainRow - 1];
    Selection.first = page.first;
    Selection.end = page.end;
    Selection.rowOffset = page.rowOffset;
    Selection.cursor = 1;
    Menu.inPage = true;
}

void ReturnToMainPage()
{
    Selection.cursor = 1;
    Selection.first = 1;
    Selection.end = kMainPageEnd;
    Menu.inPage = false;
}

void MoveCursor(uint32_t now)
{
    const int32_t rows = MenuRowCount();
    if (IsWidgetTouched(Menu.widgetUp) && ActionWaitOver(now)) {
        Menu.lastActionMs = now;
        Selection.cursor = Selection.cursor + 1 >= rows ? 1 : Selection.cursor + 1;
    } else if (IsWidgetTouched(Menu.widgetDown) && ActionWaitOver(now)) {
        Menu.lastActionMs = now;
        Selection.cursor = Selection.cursor - 1 <= 0 ? rows - 1 : Selection.cursor - 1;
    }
}

void ChangePage(const MenuItem& item)
{
    if (!item.isLink) return;
    if (!Menu.inPage) {
        if (IsWidgetTouched(Menu.widgetAdd) && Selection.cursor >= 1 && Selection.cursor <= kMenuPageCount)
            OpenPage(Selection.cursor);
    } else if (item.isBack && IsWidgetTouched(Menu.widgetMinus)) {
        ReturnToMainPage();
    }
}

// One frame of a held Add or Minus: the step grows with the square of the seconds held.
void StepNumber(MenuItem& item, bool increase, uint32_t now)
{
    if (Menu.holdStartMs == 0) Menu.holdStartMs = now;
    const uint32_t holdRound = 1 + (now - Menu.holdStartMs) / kHoldStepMs;
    if (item.kind == MenuItemKind::Int) {
        // Wide, so that a stored value near the integer limits is clamped rather than wrapped.
        const int64_t step = static_cast<int64_t>(holdRound) * holdRound;
        const int64_t value = item.value.asInt + (increase ? step : -step);
        if (increase)
            item.value.asInt = static_cast<int32_t>(value > item.maximum.asInt ? item.maximum.asInt : value);
        else
            item.value.asInt = static_cast<int32_t>(value < item.minimum.asInt ? item.minimum.asInt : value);
    } else if (item.kind == MenuItemKind::Float) {
        const float hold = static_cast<float>(holdRound);
        const float step = MenuRows[SelectedItemIndex()].step;
        if (increase) {
            item.value.asFloat = item.value.asFloat + (hold * step) * hold;
            if (item.value.asFloat > item.maximum.asFloat) item.value.asFloat = item.maximum.asFloat;
        } else {
            item.value.asFloat = item.value.asFloat + (hold * -step) * hold;
            if (item.value.asFloat < item.minimum.asFloat) item.value.asFloat = item.minimum.asFloat;
        }
    }
}

void ChangeNumber(MenuItem& item, uint32_t now)
{
    if (IsWidgetTouched(Menu.widgetMinus)) {
        // One widget for both would raise and lower at once: it changes no number.
        if (ReadInt(Menu.widgetAdd) != ReadInt(Menu.widgetMinus)) StepNumber(item, false, now);
    } else if (IsWidgetTouched(Menu.widgetAdd)) {
        StepNumber(item, true, now);
    } else {
        Menu.holdStartMs = 0;
    }
}

bool ActionTouched(uint32_t now)
{
    return (IsWidgetTouched(Menu.widgetAdd) && ActionWaitOver(now)) ||
        (IsWidgetTouched(Menu.widgetMinus) && ActionWaitOver(now));
}

// The frames are timed while the Stats page is shown; its figures go to the log once it is not.
void NoteStatsPage()
{
    const bool shown = Menu.isOpen && OnStatsPage();
    if (StatsPageShown && !shown) LogGpuFigures(ReadGpuFigures());
    StatsPageShown = shown;
}

} // namespace

bool IsWidgetTouched(const ConfigEntry* widget)
{
    return Menu.CTouchInterface_IsTouched(ReadInt(widget), nullptr, 2);
}

void ApplyMenuValues()
{
    // Runs every open frame: the unchanged test is made here, inline, and the setter only called
    // for a value that changed.
    for (int i = 0; i < kMenuItemCount; ++i) {
        ConfigEntry** setting = MenuRows[i].setting;
        if (setting == nullptr) continue;
        ConfigEntry& entry = **setting;
        const MenuItem& item = Menu.items[i];
        if (item.kind == MenuItemKind::Bool) {
            if (!HoldsBool(entry, item.value.asBool)) entry.SetBool(item.value.asBool);
        } else if (item.kind == MenuItemKind::Float) {
            if (!HoldsFloat(entry, item.value.asFloat)) entry.SetFloat(item.value.asFloat);
        } else if (!HoldsInt(entry, item.value.asInt)) {
            entry.SetInt(item.value.asInt);
        }
    }
}

void HandleMenuInput()
{
    const uint32_t now = Now();
    MoveCursor(now);
    // Every later step works on this item, even when the page changes under it.
    MenuItem& item = Menu.items[SelectedItemIndex()];
    ChangePage(item);
    ChangeNumber(item, now);
    if (item.kind == MenuItemKind::Bool && !item.isAction && ActionTouched(now)) {
        Menu.lastActionMs = now;
        item.value.asBool = !item.value.asBool;
    }
    ApplyMenuValues();
    // After the apply step, so the saved values include this frame's changes.
    if (item.isAction && ActionTouched(now)) {
        Menu.lastActionMs = now;
        cfg->Save();
    }
}

void MenuRender2dStuff()
{
    ExpectGameThread(__func__);
    // First, so that the menu lies over the host's overlay.
    Menu.hostRender2dStuff();
    if (!Menu.isOpen) {
        if (!IsWidgetTouched(Menu.widgetMenu)) return;
        Menu.isOpen = true;
        TakeSettingValues();
    }
    if (IsWidgetTouched(Menu.widgetExitMenu)) Menu.isOpen = false;
    Menu.CPlayerInfo_MakePlayerSafe(Menu.players, false, kPlayerSafeValue);
    if (Menu.isOpen) {
        Menu.CPlayerInfo_MakePlayerSafe(Menu.players, true, kPlayerSafeValue);
        DrawMenu();
        HandleMenuInput();
    }
    NoteStatsPage();
}
