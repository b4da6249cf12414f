// A recording host for the menu's tests: its 2-D functions, touch widgets, clock and player, and
// a fixture that builds the menu from a store and points it at them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fake_aml.h"
#include "host/host_symbols.h"
#include "menu/menu_model.h"
#include "modframe/modinfo.h"
#include "settings/config.h"
#include "settings/effect_settings.h"
#include "wiring/setup.h"

namespace menuhost {

struct Call {
    std::string name;
    std::vector<double> numbers;
    std::string text;
};

inline std::vector<Call> calls;
inline std::vector<int> queried; // widget ids asked for, in order
inline std::set<int> held;       // widget ids touched in the current frame
inline uint32_t timeMs = 0;
inline RsGlobalView screen{0, 1920, 1080};
inline uint32_t players[4]; // stands for `CWorld::Players`

inline std::string Decode(const uint16_t* text)
{
    std::string decoded;
    for (; *text != 0; ++text) decoded += static_cast<char>(*text);
    return decoded;
}
inline std::vector<double> Channels(const CRGBA* c)
{
    return {1.0 * c->red, 1.0 * c->green, 1.0 * c->blue, 1.0 * c->alpha};
}

inline void SetScale(float scale) { calls.push_back({"SetScale", {scale}, ""}); }
inline void SetFontStyle(uint8_t style) { calls.push_back({"SetFontStyle", {1.0 * style}, ""}); }
inline void SetOrientation(uint8_t orientation)
{
    calls.push_back({"SetOrientation", {1.0 * orientation}, ""});
}
inline void SetDropColor(const CRGBA* colour) { calls.push_back({"SetDropColor", Channels(colour), ""}); }
inline void SetColor(const CRGBA* colour) { calls.push_back({"SetColor", Channels(colour), ""}); }
inline void PrintString(float x, float y, uint16_t* text)
{
    calls.push_back({"PrintString", {x, y}, Decode(text)});
}
inline void AsciiToGxtChar(const char* text, uint16_t* gxtText)
{
    calls.push_back({"AsciiToGxtChar", {}, text});
    do *gxtText++ = static_cast<uint8_t>(*text);
    while (*text++ != '\0');
}
inline void DrawRect(const CRect* rect, const CRGBA* colour)
{
    std::vector<double> numbers{rect->left, rect->top, rect->right, rect->bottom};
    for (double channel : Channels(colour)) numbers.push_back(channel);
    calls.push_back({"DrawRect", numbers, ""});
}
inline void MakePlayerSafe(void* player, bool flag, float value)
{
    EXPECT_EQ(player, static_cast<void*>(players));
    calls.push_back({"MakePlayerSafe", {flag ? 1.0 : 0.0, value}, ""});
}
inline bool IsTouched(int widgetId, void* position, int third)
{
    EXPECT_EQ(position, nullptr);
    EXPECT_EQ(third, 2);
    queried.push_back(widgetId);
    return held.count(widgetId) != 0;
}
inline void Render2dStuff() { calls.push_back({"Render2dStuff", {}, ""}); }

inline std::vector<Call> Named(const char* name)
{
    std::vector<Call> found;
    for (const Call& call : calls) {
        if (call.name == name) found.push_back(call);
    }
    return found;
}

// Points the menu's host functions, the screen size and the clock at the doubles above.
inline void Install()
{
    calls.clear();
    queried.clear();
    held.clear();
    timeMs = 0;
    screen = {0, 1920, 1080};
    Menu.CFont_SetScale = SetScale;
    Menu.CFont_SetFontStyle = SetFontStyle;
    Menu.CFont_SetOrientation = SetOrientation;
    Menu.CFont_SetDropColor = SetDropColor;
    Menu.CFont_SetColor = SetColor;
    Menu.CFont_PrintString = PrintString;
    Menu.AsciiToGxtChar = AsciiToGxtChar;
    Menu.CSprite2d_DrawRect = DrawRect;
    Menu.CPlayerInfo_MakePlayerSafe = MakePlayerSafe;
    Menu.CTouchInterface_IsTouched = IsTouched;
    Menu.players = players;
    Menu.hostRender2dStuff = Render2dStuff;
    Menu.RsGlobal = &screen;
    Menu.CTimer_m_snTimeInMilliseconds = &timeMs;
}

// The default widget ids of section "Menu".
inline constexpr int kAdd = 62;
inline constexpr int kMinus = 63;
inline constexpr int kUp = 53;
inline constexpr int kDown = 52;
inline constexpr int kOpen = 70;
inline constexpr int kExit = 55;

} // namespace menuhost

class MenuFixture : public testing::Test {
protected:
    void SetUp() override { Start({}); }

    // A load with the store holding `stored`: the settings are bound, the menu is set up (the
    // fake loader is given no host symbol, so nothing is hooked) and then wired to the doubles.
    void Start(const fake_aml::Store& stored)
    {
        fake_aml::Reset();
        fake_aml::ClearSymbols();
        fake_aml::Values() = stored;
        BindEffectSettings();
        Menu = SettingsMenu{};
        Selection = MenuSelection{};
        SetUpMenu();
        menuhost::Install();
        fake_aml::Reset(false);
        cfg->bChanged = false;
    }

    // One host frame at host time `at` with the widgets `held` touched.
    void Frame(const std::set<int>& held, uint32_t at)
    {
        menuhost::held = held;
        menuhost::timeMs = at;
        menuhost::calls.clear();
        menuhost::queried.clear();
        MenuRender2dStuff();
    }

    // Shows the page that the link on main-page row `row` opens, with the menu open.
    void ShowPage(int row)
    {
        Menu.isOpen = true;
        Menu.inPage = true;
        Selection.first = MenuPages[row - 1].first;
        Selection.end = MenuPages[row - 1].end;
        Selection.rowOffset = MenuPages[row - 1].rowOffset;
        Selection.cursor = 1;
    }

    // Selects table index `index` of the page shown.
    void Select(int index) { Selection.cursor = Menu.inPage ? index - Selection.rowOffset : index; }

    MenuItem& Item(int index) { return Menu.items[index]; }
};
