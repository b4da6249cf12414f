/*
 * Drives the settings menu one host frame at a time with a chosen set of held widgets and a chosen
 * clock value, then checks the menu's state, the settings and the store. Menu holds the open and
 * page flags, the time of the last action and the start of a hold; Selection holds the cursor and
 * the page range. Both last from frame to frame, so independent cases within one test begin with
 * Start. Two timings are exercised: a 200 ms wait between single actions, and a hold timer that
 * speeds up number changes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fake_aml.h"
#include "log_lines.h"
#include "menu/menu_model.h"
#include "menu_host.h"
#include "modframe/log.h"
#include "settings/effect_settings.h"
#include "settings/gpu_figures.h"
#include "test_files.h"

namespace {

using menuhost::kAdd;
using menuhost::kDown;
using menuhost::kExit;
using menuhost::kMinus;
using menuhost::kOpen;
using menuhost::kUp;

constexpr uint32_t kT = 100000; // a host time well past the first waits

// A frame counts as drawn as soon as one rectangle was recorded, since the menu's panels are
// rectangles.
bool Drawn() { return !menuhost::Named("DrawRect").empty(); }

// The Render2dStuff and MakePlayerSafe calls of the last frame, as text.
std::string FrameCalls()
{
    std::string text;
    for (const menuhost::Call& call : menuhost::calls) {
        if (call.name == "Render2dStuff") text += "host ";
        if (call.name == "MakePlayerSafe")
            text += "safe(" + std::to_string(static_cast<int>(call.numbers[0])) + "," +
                std::to_string(static_cast<int>(call.numbers[1])) + ") ";
    }
    // The drawing mark is added after the loop, so the text shows the order of the host and safety
    // calls but not where drawing fell among them.
    return text + (Drawn() ? "drawn" : "-");
}

// ---- Opening and closing ----

using MenuOpenClose = MenuFixture;

TEST_F(MenuOpenClose, OpensAndIsHandledOnTheFrameOfTheTouch)
{
    // Up is held together with the open widget, so the cursor reaching 2 proves that input is
    // handled in the opening frame itself. The host's own 2-D pass must come first, so that the
    // menu is drawn over it.
    Frame({kOpen, kUp}, kT);
    EXPECT_TRUE(Menu.isOpen);
    EXPECT_TRUE(Drawn());
    EXPECT_EQ(Selection.cursor, 2);
    EXPECT_EQ(menuhost::calls.front().name, "Render2dStuff");
}

TEST_F(MenuOpenClose, WhileClosedOnlyTheMenuWidgetIsAsked)
{
    // Three other widgets are held, yet the list of queried ids holds just the open widget: a
    // closed menu must not poll the rest or move the cursor.
    Frame({kUp, kAdd, kExit}, kT);
    EXPECT_FALSE(Menu.isOpen);
    EXPECT_EQ(FrameCalls(), "host -");
    EXPECT_EQ(menuhost::queried, std::vector<int>{kOpen});
    EXPECT_EQ(Selection.cursor, 1);
}

TEST_F(MenuOpenClose, SameIdForOpenAndExitNeverDraws)
{
    // With one id for both, a touch opens and closes the menu within the same frame. Such a frame
    // still makes the release call, safe(0,10), but not the second call or any drawing.
    Menu.widgetExitMenu->SetInt(kOpen);
    // The frames are 250 ms apart, longer than the 200 ms wait, so that wait cannot be what keeps
    // the menu shut.
    for (uint32_t t = kT; t < kT + 1000; t += 250) {
        Frame({kOpen}, t);
        EXPECT_FALSE(Menu.isOpen);
        EXPECT_EQ(FrameCalls(), "host safe(0,10) -");
    }
}

TEST_F(MenuOpenClose, MakesThePlayerSafeExactlyAsEachFrameNeeds)
{
    // The steps form one sequence, each starting from the state the previous one left, so their
    // order matters.
    struct Step {
        std::set<int> held;
        const char* calls;
    };
    const Step steps[] = {
        {{}, "host -"},                                // closed
        {{kOpen}, "host safe(0,10) safe(1,10) drawn"}, // opening
        {{}, "host safe(0,10) safe(1,10) drawn"},      // open
        {{kOpen}, "host safe(0,10) safe(1,10) drawn"}, // open, the open widget changes nothing
        {{kExit}, "host safe(0,10) -"},                // closing: only the release
        {{}, "host -"},                                // closed
        {{kExit}, "host -"},                           // closed, exit not even asked
    };
    uint32_t t = kT;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.calls);
        // Frames are 16 ms apart: the menu opens in the second and closes in the fifth, 48 ms
        // later, so opening and closing do not keep the 200 ms wait.
        Frame(step.held, t += 16);
        EXPECT_EQ(FrameCalls(), step.calls);
    }
}

TEST_F(MenuOpenClose, ReopensOnThePageAndRowLastShown)
{
    Frame({kOpen}, kT);
    Selection.cursor = 3;
    // Row 3 of the main page is the Bloom link. The gaps of 300 ms between these frames keep the
    // 200 ms wait from swallowing an input.
    Frame({kAdd}, kT + 300); // into the Bloom page
    Frame({kUp}, kT + 600);
    Frame({kExit}, kT + 900);
    EXPECT_FALSE(Menu.isOpen);
    Frame({kOpen}, kT + 1200);
    EXPECT_TRUE(Menu.isOpen);
    EXPECT_TRUE(Menu.inPage);
    EXPECT_EQ(Selection.first, 23);
    EXPECT_EQ(Selection.cursor, 2);
}

TEST_F(MenuOpenClose, OpeningTakesTheValuesWrittenIntoTheSettingsWhileClosed)
{
    int power = -1;
    // The item is found by its setting and not by a fixed number, so this test keeps working when
    // rows are added to the table.
    for (int i = 0; i < kMenuItemCount; ++i) {
        if (MenuRows[i].setting == &BloomPower) power = i;
    }
    ASSERT_GE(power, 0);
    // Opening and closing once fills the items with the old values. Without a reload at the next
    // opening, the open frames would apply those stale values over what is written below.
    Frame({kOpen}, kT);
    Frame({kExit}, kT + 16);
    BloomPower->SetFloat(7.5f); // another writer of the store, while the menu is closed
    BloomEnable->SetBool(true);
    // Counted after the two direct writes, so that any later increase must come from the menu
    // itself.
    const int written = fake_aml::CountOf("WriteValue");
    Frame({kOpen}, kT + 32);
    // Seven frames without input give the menu the chance to write something back.
    for (uint32_t t = kT + 48; t < kT + 150; t += 16) Frame({}, t);
    EXPECT_EQ(Item(power).value.asFloat, 7.5f);
    EXPECT_EQ(BloomPower->fValue, 7.5f);
    EXPECT_TRUE(BloomEnable->nValue);
    EXPECT_EQ(fake_aml::CountOf("WriteValue"), written); // taken as they are: nothing written back
}

// ---- Cursor ----

using MenuCursor = MenuFixture;

TEST_F(MenuCursor, WrapsBothWaysOnEveryPage)
{
    for (int page = 0; page <= kMenuPageCount; ++page) {
        SCOPED_TRACE(page);
        Start({});
        Menu.isOpen = true;
        if (page > 0) ShowPage(page);
        // One past the page's last row number. With the Bloom page, which ends at item 32 and has
        // row offset 22, that is 10, so its last row is 9.
        const int32_t rows =
            page > 0 ? MenuPages[page - 1].end - MenuPages[page - 1].rowOffset : kMainPageEnd;
        Selection.cursor = rows - 1;
        // Up raises the row number and Down lowers it. Going up from the last row lands on row 1,
        // the header on a page, because row 0 is never a cursor position. The 200 ms gaps let each
        // of the four moves through.
        Frame({kUp}, kT);
        EXPECT_EQ(Selection.cursor, 1);
        Frame({kDown}, kT + 200);
        EXPECT_EQ(Selection.cursor, rows - 1);
        Frame({kDown}, kT + 400);
        EXPECT_EQ(Selection.cursor, rows - 2);
        Frame({kUp}, kT + 600);
        EXPECT_EQ(Selection.cursor, rows - 1);
    }
}

TEST_F(MenuCursor, HeldMovesOneRowPer200Ms)
{
    struct Step {
        uint32_t at;
        int32_t up, down;
    };
    // From row 1 the first Up gives 2, while the first Down wraps to the main page's last row, 10.
    // The wait includes its end: nothing happens at 199 ms and the next move comes at exactly 200.
    const Step steps[] = {
        {kT, 2, 10},
        {kT + 16, 2, 10},
        {kT + 199, 2, 10},
        {kT + 200, 3, 9},
        {kT + 399, 3, 9},
        {kT + 400, 4, 8},
    };
    for (int widget : {kUp, kDown}) {
        Start({});
        Menu.isOpen = true;
        for (const Step& step : steps) {
            Frame({widget}, step.at);
            EXPECT_EQ(Selection.cursor, widget == kUp ? step.up : step.down) << step.at;
        }
    }
}

TEST_F(MenuCursor, UpWinsOverDown)
{
    Menu.isOpen = true;
    Frame({kUp, kDown}, kT);
    // If Down had won, the cursor would have wrapped from row 1 to the last row.
    EXPECT_EQ(Selection.cursor, 2);
}

TEST_F(MenuCursor, WidgetIdsAreReadAtEachQuery)
{
    Menu.isOpen = true;
    Menu.widgetUp->SetInt(99);
    Frame({99}, kT);
    EXPECT_EQ(Selection.cursor, 2);
    // The old id no longer moves the cursor although the wait is over, so the ids come from the
    // settings at query time and not from a copy taken at setup.
    Frame({kUp}, kT + 200);
    EXPECT_EQ(Selection.cursor, 2);
}

// ---- Pages ----

using MenuPageLinks = MenuFixture;

TEST_F(MenuPageLinks, EntersEachPageWithAddAndReturnsToRowOneWithMinus)
{
    struct PageCase {
        int row;
        int32_t first, end, rowOffset;
    };
    // In each case first - rowOffset is 1, which puts the header in row 1: for Bloom, 23 - 22.
    const PageCase pages[] = {{1, 11, 16, 10}, {2, 16, 23, 15}, {3, 23, 32, 22}, {4, 32, 39, 31},
        {5, 39, 43, 38}, {6, 43, 48, 42}, {7, 48, 51, 47}, {8, 51, 57, 50}, {9, 57, 69, 56}};
    for (const PageCase& page : pages) {
        SCOPED_TRACE(page.row);
        Start({});
        Menu.isOpen = true;
        Selection.cursor = page.row;
        Frame({kAdd}, kT);
        EXPECT_TRUE(Menu.inPage);
        EXPECT_EQ(Selection.first, page.first);
        EXPECT_EQ(Selection.end, page.end);
        EXPECT_EQ(Selection.rowOffset, page.rowOffset);
        EXPECT_EQ(Selection.cursor, 1);
        // On a page the selected item is rowOffset + cursor, for Bloom 22 + 1 = 23, the header
        // that carries its link's label.
        EXPECT_STREQ(Item(SelectedItemIndex()).label, Item(page.row).label);

        Frame({kMinus}, kT + 16); // page changes have no wait
        EXPECT_FALSE(Menu.inPage);
        EXPECT_EQ(Selection.cursor, 1);
        EXPECT_EQ(Selection.first, 1);
        EXPECT_EQ(Selection.end, 11);
        // Leaving a page does not reset rowOffset, so on the main page the selected item must be
        // found from the cursor alone. After ColorCorrection, adding the left-over 15 would give
        // item 16 instead of item 1, "FXAA".
        EXPECT_EQ(Selection.rowOffset, page.rowOffset);
        EXPECT_STREQ(Item(SelectedItemIndex()).label, "FXAA");
    }
}

TEST_F(MenuPageLinks, OnlyTheHeaderReturnsAndSaveConfigOpensNothing)
{
    Menu.isOpen = true;
    Selection.cursor = 10; // "Save Config"
    Frame({kAdd}, kT);
    EXPECT_FALSE(Menu.inPage);
    ShowPage(1);
    // Row 2 is the page's Enable item. Minus there changes the item and must not leave the page,
    // which is the header's job.
    Selection.cursor = 2;
    Frame({kMinus}, kT + 300);
    EXPECT_TRUE(Menu.inPage);
}

TEST_F(MenuPageLinks, AddOnAHeaderAndMinusOnALinkOnlyRestartTheWait)
{
    Menu.isOpen = true;
    Selection.cursor = 3;
    Frame({kMinus}, kT);
    EXPECT_FALSE(Menu.inPage);
    // Minus cannot enter a link, but the press still counts as an action, so Up is refused 199 ms
    // later.
    EXPECT_EQ(Menu.lastActionMs, kT);
    Frame({kUp}, kT + 199);
    EXPECT_EQ(Selection.cursor, 3);

    ShowPage(3);
    Frame({kAdd}, kT + 400);
    EXPECT_TRUE(Menu.inPage);
    EXPECT_EQ(Selection.first, 23);
    EXPECT_EQ(Menu.lastActionMs, kT + 400);
    // 199 ms after the Add on the header the cursor stays put; one millisecond later it moves.
    Frame({kUp}, kT + 599);
    EXPECT_EQ(Selection.cursor, 1);
    Frame({kUp}, kT + 600);
    EXPECT_EQ(Selection.cursor, 2);
}

// ---- Numbers ----

using MenuNumbers = MenuFixture;

// One held number: the page to show, the item's index in the whole table, the widget held, and the
// text put in the store beforehand. The stored values lie far enough inside their bounds that no
// step is cut.
struct HoldCase {
    const char* name;
    int page, index, widget;
    const char* stored;
};

// Per frame: 0.01 (or 1) in the first second of a hold, 0.04 (4) in the second, 0.09 (9) in the third.
TEST_F(MenuNumbers, HoldingAcceleratesWithTheSquareOfTheSecondsHeld)
{
    const HoldCase cases[] = {
        {"MinReduce up", 1, 15, kAdd, "128"},
        {"Brightness down", 2, 18, kMinus, "0"},
        {"Hue up", 2, 22, kAdd, "100"},
        {"Hue down", 2, 22, kMinus, "200"},
    };
    // The first two frames share one clock value and both change the number: a step belongs to a
    // frame, not to elapsed time. Over the eight frames the steps add up to 30 units, so Hue goes
    // from 100 to 130 and MinReduce from 128 to about 128.30.
    const uint32_t offsets[] = {0, 0, 500, 999, 1000, 1999, 2000, 2999};
    const int squares[] = {1, 1, 1, 1, 4, 4, 9, 9};
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuRow& row = MenuRows[c.index];
        // The section and key are read from the entry already bound before Start runs. Later reads
        // go through row.setting again, so they see the entry that is current then.
        Start({{{(*row.setting)->szSection, (*row.setting)->szKey}, c.stored}});
        ShowPage(c.page);
        Select(c.index);
        const int sign = c.widget == kAdd ? 1 : -1;
        float expectedFloat = Item(c.index).value.asFloat;
        int32_t expectedInt = Item(c.index).value.asInt;
        for (int frame = 0; frame < 8; ++frame) {
            Frame({c.widget}, kT + offsets[frame]);
            // The whole seconds held plus one: 999 ms gives 1, 1000 ms gives 2 and 2000 ms gives
            // 3. The step is this factor squared.
            const float p = frame < 4 ? 1.0f : frame < 6 ? 2.0f : 3.0f;
            if (row.kind == MenuItemKind::Float) {
                expectedFloat = expectedFloat + (p * 0.01f * static_cast<float>(sign)) * p;
                EXPECT_FLOAT_EQ(Item(c.index).value.asFloat, expectedFloat) << frame;
                // The setting must follow the item in the same frame, not when the menu closes or
                // saves.
                EXPECT_FLOAT_EQ((*row.setting)->fValue, expectedFloat) << frame;
            } else {
                expectedInt += sign * squares[frame];
                EXPECT_EQ(Item(c.index).value.asInt, expectedInt) << frame;
                EXPECT_EQ((*row.setting)->nValue, expectedInt) << frame;
            }
        }
    }
}

TEST_F(MenuNumbers, ChangesStopAtTheBounds)
{
    struct BoundCase {
        const char* name;
        int page, index, widget;
        const char* stored;
        float result; // after two frames
    };
    // Adding is limited by the maximum alone and subtracting by the minimum alone. Hue stored as
    // 300 therefore drops to 255 on Add but goes 299, 298 on Minus, and MaxSpan stored as -1
    // climbs to -0.98 without jumping to 0.
    const BoundCase cases[] = {
        {"MinReduce to 256", 1, 15, kAdd, "255.995", 256},
        {"Hue stays at 255", 2, 22, kAdd, "255", 255},
        {"Brightness to -10", 2, 18, kMinus, "-9.995", -10},
        {"Far to 1", 4, 38, kAdd, "0.995", 1},
        {"Anisotropy stays at 0", 8, 52, kMinus, "0", 0},
        {"TrailsIntensity to 0", 8, 54, kMinus, "0.015", 0},
        {"Hue above its bounds comes down to 255", 2, 22, kAdd, "300", 255},
        {"Hue above its bounds decreases freely", 2, 22, kMinus, "300", 298},
        {"MaxSpan below its bounds rises freely", 1, 13, kAdd, "-1", -0.98f},
        {"Sharpen's Strength steps by 0.05", 7, 50, kMinus, "0.5", 0.4f},
        {"Strength to 1", 7, 50, kAdd, "0.96", 1},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuRow& row = MenuRows[c.index];
        Start({{{(*row.setting)->szSection, (*row.setting)->szKey}, c.stored}});
        ShowPage(c.page);
        Select(c.index);
        Frame({c.widget}, kT);
        // The second frame is still in the first second of the hold, so both steps have the plain
        // size: 255.995 passes 256.005 and is cut to 256.
        Frame({c.widget}, kT + 16);
        if (row.kind == MenuItemKind::Float)
            EXPECT_FLOAT_EQ(Item(c.index).value.asFloat, c.result);
        else
            EXPECT_EQ(Item(c.index).value.asInt, static_cast<int32_t>(c.result));
    }
}

TEST_F(MenuNumbers, AddAndMinusTogetherDecrease)
{
    ShowPage(2);
    Select(22);
    Item(22).value.asInt = 50;
    // Minus wins outright; the two do not cancel. The hold runs on meanwhile, so a second later
    // the step is 4 and 49 becomes 45.
    Frame({kAdd, kMinus}, kT);
    EXPECT_EQ(Item(22).value.asInt, 49);
    Frame({kAdd, kMinus}, kT + 1000);
    EXPECT_EQ(Item(22).value.asInt, 45);
}

TEST_F(MenuNumbers, OneIdForAddAndMinusChangesNoNumberButStillTogglesAndSaves)
{
    Menu.widgetMinus->SetInt(kAdd);
    fake_aml::Reset(false);
    cfg->bChanged = false;
    ShowPage(1);
    Select(15);
    // Three seconds with both directions on one id leave the number alone and the hold timer at
    // zero.
    for (uint32_t t = kT; t < kT + 3000; t += 500) Frame({kAdd}, t);
    EXPECT_EQ(Item(15).value.asFloat, 128.0f);
    EXPECT_EQ(Menu.holdStartMs, 0u);

    Select(12);
    // A toggle has no direction, so one id for both widgets still flips it, at the usual pace of
    // one flip per 200 ms.
    Frame({kAdd}, kT + 3000);
    EXPECT_TRUE(Item(12).value.asBool);
    Frame({kAdd}, kT + 3200);
    EXPECT_FALSE(Item(12).value.asBool);

    Menu.inPage = false;
    // A fresh selection takes the place of the page's range, which together with the cleared page
    // flag puts the cursor back on the main page.
    Selection = MenuSelection{};
    Selection.cursor = 10; // "Save Config"
    cfg->bChanged = true;
    Frame({kAdd}, kT + 3400);
    EXPECT_EQ(fake_aml::SaveCount(), 1);
}

TEST_F(MenuNumbers, OneHoldTimerServesEveryItemAndBothWidgets)
{
    ShowPage(1);
    Select(13);
    Frame({kAdd}, kT);
    EXPECT_FLOAT_EQ(Item(13).value.asFloat, 8.01f);
    // The cursor moves before the number changes, so this frame's step goes to the new row. The
    // hold is 1500 ms old and was not restarted by the move, hence 0.04 at once.
    Frame({kAdd, kUp}, kT + 1500); // moves to MulReduce, still in the hold's second second
    EXPECT_EQ(SelectedItemIndex(), 14);
    EXPECT_FLOAT_EQ(Item(13).value.asFloat, 8.01f);
    EXPECT_FLOAT_EQ(Item(14).value.asFloat, 8.04f);
    // Changing direction does not restart the hold either: at 1600 ms the step is still 0.04,
    // taking 8.04 back to 8.0.
    Frame({kMinus}, kT + 1600); // from Add to Minus without a free frame
    EXPECT_FLOAT_EQ(Item(14).value.asFloat, 8.0f);
    Frame({}, kT + 1700); // neither: the hold ends
    // Zero stands for no hold. The next press then starts again with a step of 0.01.
    EXPECT_EQ(Menu.holdStartMs, 0u);
    Frame({kMinus}, kT + 1800);
    EXPECT_FLOAT_EQ(Item(14).value.asFloat, 7.99f);
    EXPECT_EQ(Menu.holdStartMs, kT + 1800);
}

TEST_F(MenuNumbers, HoldTimerRunsOnTogglesTooAndAcrossAWrapOfTheClock)
{
    ShowPage(1);
    Select(12);
    // The hold starts on a toggle, although toggles do not use its length, and carries over to the
    // number selected next.
    Frame({kAdd}, 0xFFFFFC00u); // 1024 ms before the wrap
    EXPECT_EQ(Menu.holdStartMs, 0xFFFFFC00u);
    Select(13);
    // Unsigned subtraction gives the right age across the wrap: 1024 ms up to the wrap and 16
    // after it make 1040, which is in the second second.
    Frame({kAdd}, 16); // 1040 ms into the hold
    EXPECT_FLOAT_EQ(Item(13).value.asFloat, 8.04f);
}

// ---- Toggles, apply and save ----

using MenuToggles = MenuFixture;

TEST_F(MenuToggles, FlipOncePer200MsWhileAddOrMinusIsHeld)
{
    // Flips fall at 0, 200 and 400 ms; the frames in between must leave the value as it is. Minus
    // flips just as Add does.
    const uint32_t offsets[] = {0, 100, 199, 200, 350, 400};
    const bool values[] = {true, true, true, false, false, true};
    for (int widget : {kAdd, kMinus}) {
        SCOPED_TRACE(widget);
        Start({});
        ShowPage(3);
        Select(24);
        for (int frame = 0; frame < 6; ++frame) {
            Frame({widget}, kT + offsets[frame]);
            EXPECT_EQ(Item(24).value.asBool, values[frame]) << frame;
            EXPECT_EQ(BloomEnable->nValue, values[frame] ? 1 : 0) << frame;
        }
    }
}

TEST_F(MenuToggles, CursorMovesTogglesAndSavesShareOneWait)
{
    ShowPage(3);
    Select(24);
    Frame({kAdd}, kT);
    EXPECT_TRUE(Item(24).value.asBool);
    Frame({kUp}, kT + 150); // too soon after the toggle
    EXPECT_EQ(SelectedItemIndex(), 24);
    // The cursor is handled first and restarts the shared wait, so the Add in the same frame is
    // refused on the new row and gets through 200 ms later.
    Frame({kUp, kAdd}, kT + 200); // moves; the toggle on the new row then waits
    EXPECT_EQ(SelectedItemIndex(), 25);
    EXPECT_FALSE(Item(25).value.asBool);
    Frame({kAdd}, kT + 400);
    EXPECT_TRUE(Item(25).value.asBool);
}

TEST_F(MenuToggles, StoredBoolOf2IsRewrittenAs1OnTheFirstOpenFrame)
{
    Start({{{"Bloom", "Enable"}, "2"}});
    EXPECT_TRUE(Item(24).value.asBool);
    EXPECT_STREQ(BloomEnable->szValue, "2");
    Frame({}, kT);
    EXPECT_STREQ(BloomEnable->szValue, "2"); // closed: nothing applied
    // The item keeps just on or off, so applying it compares 1 with the stored 2, finds a
    // difference and writes. The value reaches the store's memory, but no file is saved.
    Frame({kOpen}, kT + 16);
    EXPECT_STREQ(BloomEnable->szValue, "1");
    EXPECT_EQ((fake_aml::Values()[{"Bloom", "Enable"}]), "1");
    EXPECT_EQ(fake_aml::SaveCount(), 0);
}

TEST_F(MenuToggles, SteadyFramesWriteNothing)
{
    // Applying runs in every open frame, so it must write only what differs. An untouched menu
    // leaves the changed flag clear.
    Frame({kOpen}, kT);
    for (uint32_t t = kT; t < kT + 100; t += 16) Frame({}, t);
    EXPECT_EQ(fake_aml::CountOf("WriteValue"), 0);
    EXPECT_FALSE(cfg->bChanged);
}

TEST_F(MenuToggles, ApplyWritesEveryItemIntoItsSetting)
{
    for (int i = 0; i < kMenuItemCount; ++i) {
        MenuItem& item = Item(i);
        if (MenuRows[i].setting == nullptr) continue;
        if (item.kind == MenuItemKind::Bool) item.value.asBool = true;
        // Each number is unique to its item, so a value landing in another item's setting would
        // show. Many exceed their bounds, since applying does not limit values. The fraction 0.25
        // is exact in binary, which allows the exact comparison below.
        if (item.kind == MenuItemKind::Int) item.value.asInt = 1000 + i;
        if (item.kind == MenuItemKind::Float) item.value.asFloat = 0.25f + static_cast<float>(i);
    }
    ApplyMenuValues();
    // One write per setting holds only because every value set above differs from the one stored
    // before.
    EXPECT_EQ(fake_aml::CountOf("WriteValue"), kEffectSettingCount);
    for (int i = 0; i < kMenuItemCount; ++i) {
        const ConfigEntry* entry = MenuRows[i].setting != nullptr ? *MenuRows[i].setting : nullptr;
        if (entry == nullptr) continue;
        SCOPED_TRACE(i);
        if (Item(i).kind == MenuItemKind::Bool) EXPECT_STREQ(entry->szValue, "1");
        if (Item(i).kind == MenuItemKind::Int) EXPECT_EQ(entry->nValue, 1000 + i);
        if (Item(i).kind == MenuItemKind::Float) EXPECT_EQ(entry->fValue, 0.25f + static_cast<float>(i));
    }
    EXPECT_EQ(fake_aml::SaveCount(), 0);
}

using MenuSave = MenuFixture;

TEST_F(MenuSave, SaveConfigHeldSavesOncePer200Ms)
{
    Menu.isOpen = true;
    Selection.cursor = 10; // "Save Config"
    const uint32_t offsets[] = {0, 100, 199, 200, 300, 400};
    const int saves[] = {1, 1, 1, 2, 2, 3};
    for (int frame = 0; frame < 6; ++frame) {
        cfg->bChanged = true; // so that every call of Save reaches the store
        // Add and Minus alternate, and both save. They share one wait, so the saves fall at 0, 200
        // and 400 ms whichever of them is held.
        Frame({frame % 2 == 0 ? kAdd : kMinus}, kT + offsets[frame]);
        EXPECT_EQ(fake_aml::SaveCount(), saves[frame]) << frame;
    }
}

TEST_F(MenuSave, SavedTextsHoldTheChangedValues)
{
    Frame({kOpen}, kT);
    Frame({kAdd}, kT + 16); // into the FXAA page
    Frame({kUp}, kT + 300);
    Frame({kAdd}, kT + 600); // Fxaa/Enable on
    // Three moves go from row 2 to row 5, which is item 10 + 5 = 15, MinReduce. The four Down
    // frames later return to the header, the row from which Minus leaves the page.
    for (uint32_t t = kT + 1000; t <= kT + 1400; t += 200) Frame({kUp}, t);
    Frame({kAdd}, kT + 1600); // MinReduce up by 0.01
    EXPECT_EQ(SelectedItemIndex(), 15);
    EXPECT_FLOAT_EQ(Item(15).value.asFloat, 128.01f);
    for (uint32_t t = kT + 1800; t <= kT + 2400; t += 200) Frame({kDown}, t);
    Frame({kMinus}, kT + 2600); // back to the main page
    EXPECT_EQ(fake_aml::SaveCount(), 0);
    Selection.cursor = 10; // "Save Config"
    Frame({kMinus}, kT + 2800);
    EXPECT_EQ(fake_aml::SaveCount(), 1);
    char minReduce[32];
    // The expected text is formatted from the float itself, because 128.01 has no exact float: it
    // prints as 128.009995.
    snprintf(minReduce, sizeof minReduce, "%f", static_cast<double>(Item(15).value.asFloat));
    EXPECT_EQ((fake_aml::Saved().at({"Fxaa", "Enable"})), "1");
    EXPECT_EQ((fake_aml::Saved().at({"Fxaa", "MinReduce"})), minReduce);
    EXPECT_EQ((fake_aml::Saved().at({"Fxaa", "MaxSpan"})), "8.000000");
}

// ---- The clock ----

using MenuClock = MenuFixture;

TEST_F(MenuClock, WaitsAreMeasuredAcrossAWrap)
{
    Menu.isOpen = true;
    // The three frames come 84, 199 and 200 ms after this time. Comparing clock values directly
    // instead of subtracting them would go wrong at the wrap.
    Menu.lastActionMs = 0xFFFFFF9Cu; // 100 ms before the wrap
    Frame({kUp}, 0xFFFFFFF0u);
    EXPECT_EQ(Selection.cursor, 1);
    Frame({kUp}, 99);
    EXPECT_EQ(Selection.cursor, 1);
    Frame({kUp}, 100);
    EXPECT_EQ(Selection.cursor, 2);
    EXPECT_EQ(Menu.lastActionMs, 100u);
}

// ---- The Stats page ----

using MenuStatsPage = MenuFixture;

// Timed while the page is shown; its figures go to the log once each time it is left, by its
// header or by closing the menu.
TEST_F(MenuStatsPage, IsTimedWhileShownAndLogsItsFiguresOnceWhenLeft)
{
    const std::string folder = testfiles::MakeTempFolder();
    fake_aml::SetLogFolder(folder.c_str());
    OpenLog(kLogFileName);
    // Counts the matching lines in the log file as it stands at the moment of the call.
    const auto lines = [&] {
        const std::string log = testfiles::ReadFile(folder + kLogFileName);
        int count = 0;
        for (size_t at = log.find("]: GPU time"); at != std::string::npos;
             at = log.find("]: GPU time", at + 1))
            ++count;
        return count;
    };
    GpuFigureSet figures{};
    figures.state = GpuTimerState::Running;
    figures.frames = 30;
    figures.milliseconds[TimerGame] = 10.0f;
    PublishGpuFigures(figures);

    Frame({kOpen}, kT);
    EXPECT_FALSE(StatsPageShown);
    // Pages count from 0 and rows from 1, so the link of a page sits one row further on.
    Selection.cursor = kStatsPage + 1;
    Frame({kAdd}, kT + 300);
    EXPECT_TRUE(StatsPageShown);
    Frame({}, kT + 600);
    EXPECT_TRUE(StatsPageShown);
    EXPECT_EQ(lines(), 0);

    Frame({kExit}, kT + 900); // closed on the page: a line per effect and the frame's
    EXPECT_FALSE(StatsPageShown);
    // Leaving is what writes the figures; the closed frame that follows must not write them again.
    EXPECT_EQ(lines(), kEffectCount + 1);
    Frame({}, kT + 1200);
    EXPECT_EQ(lines(), kEffectCount + 1);

    Frame({kOpen}, kT + 1500); // opens on the page last shown
    EXPECT_TRUE(StatsPageShown);
    // Without a timer there are no figures to list, so leaving adds a single line, which the
    // search also counts: kEffectCount + 1 becomes kEffectCount + 2.
    figures.state = GpuTimerState::Missing;
    PublishGpuFigures(figures);
    Frame({kMinus}, kT + 1800); // back to the main page
    EXPECT_FALSE(StatsPageShown);
    EXPECT_TRUE(Menu.isOpen);
    const std::string log = testfiles::ReadFile(folder + kLogFileName);
    EXPECT_NE(log.find(testlog::Line(logtext::GpuTimerMissing, kNoGpuTimerText)), std::string::npos) << log;
    EXPECT_EQ(lines(), kEffectCount + 2);
    // Empties the published figures, so that tests running later do not find these.
    PublishGpuFigures({});
}

} // namespace
