/*
 * Checks what one frame of the settings menu sends to the host's drawing functions, by comparing
 * the calls recorded in menuhost::calls with lists built here from plain geometry. A test picks
 * the page and cursor, runs DrawMenu, then hands the recorded calls to ExpectCalls or filters them
 * by name. Header and AddText build the expected calls in drawing order, so a changed order fails
 * just as a changed position does. A test that draws more than once clears the record before the
 * next frame.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "menu/menu_model.h"
#include "menu_host.h"

namespace {

using menuhost::Call;

// 1920 x 1080: m = 1080, so every length at the 1080-pixel reference is its plain figure.
constexpr double kF = 30, kE = 200, kR = 747.08, kXText = 232, kXValue = 639.08;
const double kG = 1080 / 14.5;  // about 74.48
const double kH = kG + 10 + kF; // about 114.48
const double kO = kG / 2;
// Text baseline figure of a row: kH + kG * row - kO is the row's top edge and the text starts 10
// below it. For row 1 that is 114.48 + 74.48 - 37.24 + 10 = 161.72.
double YRow(int row) { return kH + kG * row - kO + 10; }

void ExpectCalls(const std::vector<Call>& actual, const std::vector<Call>& expected)
{
    // The assertion returns from this helper on a length mismatch, so the loop below cannot index
    // past the shorter list. The calling test still goes on afterwards.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i) + " " + expected[i].name);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].text, expected[i].text);
        ASSERT_EQ(actual[i].numbers.size(), expected[i].numbers.size());
        for (size_t k = 0; k < actual[i].numbers.size(); ++k)
            EXPECT_NEAR(actual[i].numbers[k], expected[i].numbers[k], 0.01) << "number " << k;
    }
}

std::vector<Call> Header()
{
    // Both lines are placed from the panel's top edge kF = 30: the small one at 30 + 8 = 38, the
    // large one at 30 + 40 = 70.
    return {
        {"DrawRect", {kE, kF, kR, 144.48, 0, 0, 0, 255}, ""},
        {"SetColor", {255, 255, 255, 200}, ""},
        {"SetDropColor", {0, 0, 0, 0}, ""},
        {"SetOrientation", {1}, ""},
        {"SetFontStyle", {1}, ""},
        {"SetScale", {0.8}, ""},
        {"AsciiToGxtChar", {}, "Author: Morvek"},
        {"PrintString", {kXText, 38}, "Author: Morvek"},
        {"SetColor", {255, 255, 255, 255}, ""},
        {"SetDropColor", {0, 0, 0, 0}, ""},
        {"SetOrientation", {1}, ""},
        {"SetFontStyle", {1}, ""},
        {"SetScale", {1.5}, ""},
        {"AsciiToGxtChar", {}, "Lumenvista"},
        {"PrintString", {kXText, 70}, "Lumenvista"},
        {"SetFontStyle", {1}, ""},
        {"SetOrientation", {1}, ""},
    };
}

void AddText(std::vector<Call>& calls, double x, int row, const std::string& text)
{
    // One text costs four calls, colour and scale being set anew for each. The conversion comes
    // before the print, and both records carry the same text.
    calls.push_back({"SetColor", {255, 255, 255, 255}, ""});
    calls.push_back({"SetScale", {1.0}, ""});
    calls.push_back({"AsciiToGxtChar", {}, text});
    calls.push_back({"PrintString", {x, YRow(row)}, text});
}

using MenuDraw = MenuFixture;

TEST_F(MenuDraw, MainPageAt1920x1080)
{
    DrawMenu();
    std::vector<Call> expected = Header();
    // The background is ten row heights tall and begins half a row above kH, so it runs from 77.24
    // to 822.07 and leaves room for a blank row 0.
    expected.push_back({"DrawRect", {kE, kH - kO, kR, kH - kO + 10 * kG, 0, 0, 0, 150}, ""});
    expected.push_back({"DrawRect", {kE, kH + kG - kO, kR, kH + 2 * kG - kO, 120, 120, 120, 255}, ""});
    const char* labels[] = {
        "FXAA", "ColorCorrection", "Bloom", "DOF", "Vignette", "Emboss", "Sharpen", "Misc", "Save Config"};
    // The whole label column is printed before the first value, so these two loops cannot be
    // merged into one without changing the expected order.
    for (int row = 1; row <= 9; ++row) AddText(expected, kXText, row, labels[row - 1]);
    for (int row = 1; row <= 9; ++row) AddText(expected, kXValue, row, row < 9 ? ">" : "");
    ExpectCalls(menuhost::calls, expected);
}

TEST_F(MenuDraw, PageShowsItsHeaderAndTheValueOfEveryKind)
{
    Start({{{"Bloom", "Enable"}, "1"}, {{"Bloom", "Darkness"}, "0.3"}, {{"Bloom", "DarknessNightAdd"}, "7.5"},
        {{"Bloom", "Power"}, "128"}, {{"Bloom", "BlurPasses"}, "4"}});
    ShowPage(3);
    // Row 4 is Darkness, so the selection bar expected below runs from the top of row 4 to the top
    // of row 5.
    Selection.cursor = 4;
    DrawMenu();

    std::vector<Call> expected = Header();
    // Rows 0 to 9: the header is row 1, row 0 stays blank.
    expected.push_back({"DrawRect", {kE, kH - kO, kR, kH - kO + 10 * kG, 0, 0, 0, 150}, ""});
    expected.push_back({"DrawRect", {kE, kH + 4 * kG - kO, kR, kH + 5 * kG - kO, 120, 120, 120, 255}, ""});
    const char* labels[] = {"Bloom", "Enable", "DebugBloom", "Darkness", "DarknessNightAdd", "Chroma",
        "Power", "BlurRadius", "BlurPasses"};
    for (int row = 1; row <= 9; ++row) AddText(expected, kXText, row, labels[row - 1]);
    AddText(expected, kXValue, 1, "<");
    // On and off words start 30 to the left of the numbers, at 609.08 instead of 639.08.
    AddText(expected, kXValue - 30, 2, "ENABLE");
    AddText(expected, kXValue - 30, 3, "DISABLE");
    AddText(expected, kXValue, 4, "0.30");
    AddText(expected, kXValue, 5, "7.50"); // outside its bounds, printed unchanged
    AddText(expected, kXValue, 6, "1.00");
    AddText(expected, kXValue, 7, "128.00");
    AddText(expected, kXValue, 8, "1.00");
    AddText(expected, kXValue, 9, "4");
    ExpectCalls(menuhost::calls, expected);
}

TEST_F(MenuDraw, SelectionBarCoversTheCursorRow)
{
    for (int cursor = 1; cursor <= 8; ++cursor) {
        SCOPED_TRACE(cursor);
        Selection.cursor = cursor;
        menuhost::calls.clear();
        DrawMenu();
        // The three rectangles come in the order header, list background, selection bar, so index
        // 2 is the bar.
        const std::vector<Call> rects = menuhost::Named("DrawRect");
        ASSERT_EQ(rects.size(), 3u);
        const double top = kH + cursor * kG - kO;
        EXPECT_NEAR(rects[2].numbers[1], top, 0.01);
        EXPECT_NEAR(rects[2].numbers[3], top + kG, 0.01);
        // The selected row's label lies on the bar.
        const double labelY = menuhost::Named("PrintString")[1 + cursor].numbers[1];
        EXPECT_GT(labelY, top);
        EXPECT_LT(labelY, top + kG);
    }
}

TEST_F(MenuDraw, PositionsFollowTheSmallerSideAndAreReadEachFrame)
{
    // A portrait screen makes the width the smaller side: m = 720, so the left edge is 200 * 720 /
    // 1080 = 133.33, while the row height still follows the full height, 1280 / 14.5 = 88.28.
    menuhost::screen = {0, 720, 1280};
    DrawMenu();
    const double m = 720, width = 720, height = 1280;
    const double f = 30 * m / 1080, e = 200 * m / 1080, r = width / 2.57, g = height / 14.5;
    const double h = g + 10 * m / 1080 + f;
    std::vector<Call> rects = menuhost::Named("DrawRect");
    std::vector<Call> prints = menuhost::Named("PrintString");
    ASSERT_EQ(rects.size(), 3u);
    // The 30 added below h, like the 140 taken from the value column further down, is a fixed
    // pixel count and does not shrink with m.
    ExpectCalls({rects[0]}, {{"DrawRect", {e, f, r, h + 30, 0, 0, 0, 255}, ""}});
    ExpectCalls({prints[0], prints[1]},
        {{"PrintString", {e + width / 60, f + 8 * m / 1080}, "Author: Morvek"},
            {"PrintString", {e + width / 60, f + 40 * m / 1080}, "Lumenvista"}});
    // Two header lines and nine labels are printed first, so index 11 is the value of row 1. Its x
    // is 12 + 280.16 - 140 = 152.16.
    ExpectCalls({prints[11]}, {{"PrintString", {width / 60 + r - 140, h + g - g / 2 + 10 * m / 1080}, ">"}});

    // Only the screen size changes here, with no new setup, so the second frame matches only if
    // the size is read again.
    menuhost::screen = {0, 1920, 1080};
    menuhost::calls.clear();
    DrawMenu();
    rects = menuhost::Named("DrawRect");
    ExpectCalls({rects[0]}, {{"DrawRect", {kE, kF, kR, 144.48, 0, 0, 0, 255}, ""}});
}

TEST_F(MenuDraw, HugeFloatIsCutToTheValueBuffer)
{
    Start({{{"Emboss", "Angle"}, "1e30"}});
    ShowPage(6);
    DrawMenu();
    char full[64];
    snprintf(full, sizeof full, "%.2f", static_cast<double>(1e30f));
    // Guards the test itself: 1e30 prints as 31 digits plus ".00", 34 characters, so the text
    // really is longer than the 19 kept.
    ASSERT_GT(strlen(full), 19u);
    const std::vector<Call> prints = menuhost::Named("PrintString");
    // Angle is the last row of the Emboss page and values are printed after labels, so its value
    // is the last text printed.
    const Call& angle = prints.back();
    EXPECT_EQ(angle.text, std::string(full, 19));
    EXPECT_NEAR(angle.numbers[0], kXValue, 0.01);
    EXPECT_NEAR(angle.numbers[1], YRow(5), 0.01);
    for (const Call& call : menuhost::Named("AsciiToGxtChar")) EXPECT_LE(call.text.size(), 59u);
}

TEST(MenuText, FormatsByPrintfAndCutsAt120Bytes)
{
    char text[kMenuTextBytes];
    FormatMenuText(text, "%.2f|%i|%s", 0.3, 4, "ENABLE");
    EXPECT_STREQ(text, "0.30|4|ENABLE");
    const std::string longText(300, 'x');
    FormatMenuText(text, "%s", longText.c_str());
    // One byte of the buffer goes to the terminator, so kMenuTextBytes - 1 of the 300 characters
    // remain.
    EXPECT_EQ(std::string(text), longText.substr(0, kMenuTextBytes - 1));
}

} // namespace
