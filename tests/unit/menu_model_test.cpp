/*
 * Checks the menu's fixed tables and its setup: the item rows, the pages, the binding of settings,
 * and the lookup and hooking of host functions. kRows is a second, hand-written copy of the item
 * table, so a changed label, bound or order has to be made in both places. The setup tests first
 * clear the recorded loader calls, then supply or withhold symbols, run SetUpMenu and read back
 * lookups, hooks and log lines. The fake loader's symbols outlast a call, so tests that supply
 * them clear them again.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fake_aml.h"
#include "host_lookups.h"
#include "log_lines.h"
#include "menu/menu_model.h"
#include "menu_host.h"
#include "modframe/log.h"
#include "modframe/modinfo.h"
#include "settings/effect_settings.h"
#include "test_files.h"
#include "unit/late_exit.h"
#include "wiring/setup.h"

namespace {

using Kind = MenuItemKind;

// One expected row. The bounds are floats for both number kinds and are converted for Int rows; on
// toggles they are not compared. A null setting marks a row that stores nothing, such as a link, a
// header or the save action.
struct RowCase {
    int index;
    const char* label;
    Kind kind;
    const char* flags; // L link, B back, A action
    ConfigEntry** setting;
    float minimum;
    float maximum;
};

const RowCase kRows[] = {
    {0, "Text", Kind::Int, "", nullptr, 0, 0},
    {1, "FXAA", Kind::Bool, "L", nullptr, 0, 0},
    {2, "ColorCorrection", Kind::Bool, "L", nullptr, 0, 0},
    {3, "Bloom", Kind::Bool, "L", nullptr, 0, 0},
    {4, "DOF", Kind::Bool, "L", nullptr, 0, 0},
    {5, "Vignette", Kind::Bool, "L", nullptr, 0, 0},
    {6, "Emboss", Kind::Bool, "L", nullptr, 0, 0},
    {7, "Sharpen", Kind::Bool, "L", nullptr, 0, 0},
    {8, "Misc", Kind::Bool, "L", nullptr, 0, 0},
    {9, "Save Config", Kind::Bool, "A", nullptr, 0, 0},
    {10, "FXAA", Kind::Bool, "LB", nullptr, 0, 0},
    {11, "Enable", Kind::Bool, "", &FxaaEnable, 0, 0},
    {12, "MaxSpan", Kind::Float, "", &FxaaMaxSpan, 0, 16},
    {13, "MulReduce", Kind::Float, "", &FxaaMulReduce, 0, 32},
    {14, "MinReduce", Kind::Float, "", &FxaaMinReduce, 0, 256},
    {15, "ColorCorrection", Kind::Bool, "LB", nullptr, 0, 0},
    {16, "Enable", Kind::Bool, "", &ColorCorrectionEnable, 0, 0},
    {17, "Brightness", Kind::Float, "", &ColorCorrectionBrightness, -10, 10},
    {18, "Saturation", Kind::Float, "", &ColorCorrectionSaturation, -10, 10},
    {19, "Contrast", Kind::Float, "", &ColorCorrectionContrast, -10, 10},
    {20, "Gamma", Kind::Float, "", &ColorCorrectionGamma, -10, 10},
    {21, "Hue", Kind::Int, "", &ColorCorrectionHue, 0, 255},
    {22, "Bloom", Kind::Bool, "LB", nullptr, 0, 0},
    {23, "Enable", Kind::Bool, "", &BloomEnable, 0, 0},
    {24, "DebugBloom", Kind::Bool, "", &BloomDebug, 0, 0},
    {25, "Darkness", Kind::Float, "", &BloomDarkness, -5, 5},
    {26, "DarknessNightAdd", Kind::Float, "", &BloomDarknessNightAdd, -5, 5},
    {27, "Chroma", Kind::Float, "", &BloomChroma, 0, 10},
    {28, "Power", Kind::Float, "", &BloomPower, 0, 20},
    {29, "BlurRadius", Kind::Float, "", &BloomBlurRadius, 0, 20},
    {30, "BlurPasses", Kind::Int, "", &BloomBlurPasses, 0, 10},
    {31, "DOF", Kind::Bool, "LB", nullptr, 0, 0},
    {32, "Enable", Kind::Bool, "", &DofEnable, 0, 0},
    {33, "OnlyOnCutscene", Kind::Bool, "", &DofOnlyOnCutscene, 0, 0},
    {34, "BlurPasses", Kind::Int, "", &DofBlurPasses, 0, 10},
    {35, "BlurDist", Kind::Float, "", &DofFocusDistance, 0, 5},
    {36, "Near", Kind::Float, "", &DofNear, 0, 1},
    {37, "Far", Kind::Float, "", &DofFar, 0, 1},
    {38, "Vignette", Kind::Bool, "LB", nullptr, 0, 0},
    {39, "Enable", Kind::Bool, "", &VignetteEnable, 0, 0},
    {40, "Power", Kind::Float, "", &VignettePower, 0, 10},
    {41, "Aspect", Kind::Float, "", &VignetteAspect, 0, 10},
    {42, "Emboss", Kind::Bool, "LB", nullptr, 0, 0},
    {43, "Enable", Kind::Bool, "", &EmbossEnable, 0, 0},
    {44, "Power", Kind::Float, "", &EmbossPower, 0, 2},
    {45, "Offset", Kind::Float, "", &EmbossOffset, 0, 5},
    {46, "Angle", Kind::Float, "", &EmbossAngle, 0, 360},
    {47, "Sharpen", Kind::Bool, "LB", nullptr, 0, 0},
    {48, "Enable", Kind::Bool, "", &SharpenEnable, 0, 0},
    {49, "Strength", Kind::Float, "", &SharpenStrength, 0, 1},
    {50, "Misc", Kind::Bool, "LB", nullptr, 0, 0},
    {51, "Anisotropy", Kind::Int, "", &MiscAnisotropy, 0, 16},
    {52, "Trails", Kind::Bool, "", &MiscTrails, 0, 0},
    {53, "TrailsIntensity", Kind::Float, "", &MiscTrailsIntensity, 0, 1},
    {54, "FastPath", Kind::Bool, "", &MiscFastPath, 0, 0},
};
// Stops the build when a row is added to or removed from one of the two tables alone.
static_assert(sizeof kRows / sizeof kRows[0] == kMenuItemCount);

bool Has(const char* flags, char flag) { return std::string(flags).find(flag) != std::string::npos; }

using MenuModel = MenuFixture;

TEST_F(MenuModel, ItemTableHoldsTheFiftyFiveRowsInOrder)
{
    // Checked first and fatally, because the loop below reads items by index.
    ASSERT_EQ(Menu.items.size(), static_cast<size_t>(kMenuItemCount));
    for (const RowCase& row : kRows) {
        SCOPED_TRACE(row.index);
        const MenuItem& item = Item(row.index);
        EXPECT_STREQ(item.label, row.label);
        EXPECT_EQ(item.kind, row.kind);
        EXPECT_EQ(item.isLink, Has(row.flags, 'L'));
        EXPECT_EQ(item.isBack, Has(row.flags, 'B'));
        EXPECT_EQ(item.isAction, Has(row.flags, 'A'));
        // Compares the addresses of the setting pointers, not the entries they point to, so it
        // holds whichever entry is bound at the time.
        EXPECT_EQ(MenuRows[row.index].setting, row.setting);
        if (row.kind == Kind::Int) {
            EXPECT_EQ(item.minimum.asInt, static_cast<int32_t>(row.minimum));
            EXPECT_EQ(item.maximum.asInt, static_cast<int32_t>(row.maximum));
        }
        if (row.kind == Kind::Float) {
            EXPECT_EQ(item.minimum.asFloat, row.minimum);
            EXPECT_EQ(item.maximum.asFloat, row.maximum);
        }
    }
}

// Reads every item, as the host's 2-D pass would while the game process exits.
void ReadTheItemsWhileExiting()
{
    size_t labelBytes = 0;
    // Reading every label touches the text itself, so items that are gone or unreadable at exit
    // make the child fail.
    for (const MenuItem& item : Menu.items) labelBytes += strlen(item.label);
    // Ends the process at once without running further exit handlers, and the exit code carries
    // the result to the parent.
    _exit(Menu.items.size() == static_cast<size_t>(kMenuItemCount) && labelBytes > 0 ? 0 : 1);
}

TEST_F(MenuModel, ItemsStayWhileTheProcessExits)
{
    const int status = ExitThenRun(ReadTheItemsWhileExiting);
    // A crash ends the child by a signal, for which WIFEXITED is false, so it fails here just as a
    // wrong exit code does.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(MenuModel, EveryEffectSettingHasExactlyOneItem)
{
    for (const EffectSetting& setting : EffectSettingTable) {
        int items = 0;
        // Adds 1 for every row bound to this setting, so both a forgotten setting and one shown
        // twice are caught.
        for (const MenuRow& row : MenuRows) items += row.setting == setting.entry;
        EXPECT_EQ(items, 1) << setting.def.section << "/" << setting.def.key;
    }
    int bound = 0;
    for (const MenuRow& row : MenuRows) bound += row.setting != nullptr;
    // Together with the loop above this rules out a row bound to something outside the settings
    // table, which would make the count too high.
    EXPECT_EQ(bound, kEffectSettingCount);
}

TEST_F(MenuModel, EachPageBeginsWithTheHeaderOfItsLink)
{
    // Each entry gives the first item, one past the last item, and the row offset. For Bloom,
    // items 22 to 30 with offset 21 appear as rows 1 to 9.
    const MenuPage expected[kMenuPageCount] = {{10, 15, 9}, {15, 22, 14}, {22, 31, 21}, {31, 38, 30},
        {38, 42, 37}, {42, 47, 41}, {47, 50, 46}, {50, 55, 49}};
    for (int row = 1; row <= kMenuPageCount; ++row) {
        SCOPED_TRACE(row);
        const MenuPage& page = MenuPages[row - 1];
        EXPECT_EQ(page.first, expected[row - 1].first);
        EXPECT_EQ(page.end, expected[row - 1].end);
        EXPECT_EQ(page.rowOffset, expected[row - 1].rowOffset);
        // The header is row 1, so row 0 stays blank.
        EXPECT_EQ(page.first - page.rowOffset, 1);
        EXPECT_TRUE(Item(page.first).isLink && Item(page.first).isBack);
        EXPECT_STREQ(Item(page.first).label, Item(row).label);
        // Only a page's header may be a link; a second link further down would act as another way
        // out of or into a page.
        for (int i = page.first + 1; i < page.end; ++i) EXPECT_FALSE(Item(i).isLink) << i;
        // The pages follow one another without a gap, and the last one ends with the table.
        // Inserting an item therefore shifts the bounds of every later page.
        EXPECT_EQ(page.end, row < kMenuPageCount ? MenuPages[row].first : kMenuItemCount);
    }
}

TEST(MenuSelectionRecord, StartsOnTheFirstRowOfTheMainPage)
{
    const MenuSelection selection;
    EXPECT_EQ(selection.cursor, 1);
    // The end is one past the last row, so the main page has rows 1 to 9.
    EXPECT_EQ(selection.end, 10);
    EXPECT_EQ(selection.first, 1);
    EXPECT_EQ(selection.rowOffset, 1);
}

TEST_F(MenuModel, ItemsTakeTheStoredValuesAsTheyAre)
{
    // Loading does not limit values: 300 is above MinReduce's maximum of 256 and -5 is below Hue's
    // minimum of 0, yet both arrive unchanged.
    Start({{{"Fxaa", "MinReduce"}, "300"}, {{"Bloom", "Enable"}, "2"}, {{"ColorCorrection", "Hue"}, "-5"},
        {{"DOF", "Far"}, "0.5"}, {{"Misc", "Trails"}, "true"}});
    EXPECT_EQ(Item(14).value.asFloat, 300.0f); // outside its bounds, taken over unchanged
    EXPECT_TRUE(Item(23).value.asBool);        // any non-zero integer is on
    EXPECT_EQ(Item(21).value.asInt, -5);
    EXPECT_EQ(Item(37).value.asFloat, 0.5f);
    EXPECT_FALSE(Item(52).value.asBool); // "true" reads as 0
    // Settings not given to Start come with their defaults, here 8 for MaxSpan and 4 for
    // Anisotropy.
    EXPECT_EQ(Item(12).value.asFloat, 8.0f);
    EXPECT_EQ(Item(51).value.asInt, 4);
    EXPECT_EQ(Item(0).value.asInt, 1);
    // Links, the save action and the page headers have no setting behind them, so their value has
    // to start as off.
    for (int i = 1; i <= 10; ++i) EXPECT_FALSE(Item(i).value.asBool) << i;
    for (const MenuPage& page : MenuPages) EXPECT_FALSE(Item(page.first).value.asBool) << page.first;
}

TEST_F(MenuModel, SetUpBindsTheSixWidgetSettingsInOrder)
{
    fake_aml::Reset();
    BindEffectSettings();
    // The second reset drops the calls made while binding the effect settings, so the list below
    // holds just what SetUpMenu writes.
    fake_aml::Reset(false);
    SetUpMenu();
    std::vector<std::string> written;
    for (const fake_aml::Call& call : fake_aml::Calls()) {
        if (call.op == "WriteValue") written.push_back(call.section + "/" + call.key + "=" + call.value);
    }
    // Each widget setting is written with its default id as it is bound, so the order of these
    // writes is the order of binding.
    EXPECT_EQ(written,
        (std::vector<std::string>{"Menu/Widget_Add=62", "Menu/Widget_Minus=63", "Menu/Widget_Up=53",
            "Menu/Widget_Down=52", "Menu/Widget_Menu=70", "Menu/Widget_ExitMenu=55"}));
    const ConfigEntry* widgets[] = {Menu.widgetAdd, Menu.widgetMinus, Menu.widgetUp, Menu.widgetDown,
        Menu.widgetMenu, Menu.widgetExitMenu};
    const int ids[] = {62, 63, 53, 52, 70, 55};
    for (int i = 0; i < kMenuWidgetCount; ++i) {
        ASSERT_NE(widgets[i], nullptr) << i;
        // Matches each field with its own id, which would reveal two fields bound the wrong way
        // round even if the writes were in order.
        EXPECT_EQ(widgets[i]->nValue, ids[i]);
        EXPECT_STREQ(widgets[i]->szSection, "Menu");
    }
}

// The menu's lookups in their order; the last is its hooked function.
constexpr const auto& kMenuSymbols = lookups::kMenu;
// kMenuSymbols is a reference to the array itself, so sizeof gives the size of the whole array and
// not of a pointer.
constexpr int kMenuSymbolCount = sizeof kMenuSymbols / sizeof kMenuSymbols[0];

// Distinct stand-in addresses, never called.
char symbolTargets[kMenuSymbolCount];

void GiveMenuSymbols()
{
    // Name i gets address i, so an address found in a menu field tells which name it was looked up
    // by.
    for (int i = 0; i < kMenuSymbolCount; ++i) fake_aml::SetSymbol(kMenuSymbols[i], &symbolTargets[i]);
}

// Turns function pointers and data pointers alike into void*, so that fields of different types
// can sit in one array and be compared.
template <typename T> void* Address(T field) { return reinterpret_cast<void*>(field); }

TEST_F(MenuModel, SetUpResolvesTheHostSymbolsInOrderAndHooksRender2dStuffLast)
{
    fake_aml::Reset(false);
    GiveMenuSymbols();
    // Drops what the fixture's own setup left in the fields, so each address found later comes
    // from this run.
    Menu = SettingsMenu{};
    SetUpMenu();
    EXPECT_EQ(fake_aml::Lookups(), std::vector<std::string>(kMenuSymbols, kMenuSymbols + kMenuSymbolCount));
    // Listed in the order of kMenuSymbols. The position is the whole check, so a new symbol needs
    // its field at the same place here.
    void* const fields[] = {Address(Menu.CFont_SetScale), Address(Menu.CFont_SetFontStyle),
        Address(Menu.CFont_SetOrientation), Address(Menu.CFont_SetDropColor), Address(Menu.CFont_SetColor),
        Address(Menu.CFont_PrintString), Address(Menu.AsciiToGxtChar), Address(Menu.CSprite2d_DrawRect),
        Address(Menu.CPlayerInfo_MakePlayerSafe), Address(Menu.CTouchInterface_IsTouched), Menu.players,
        Menu.RsGlobal, Menu.CTimer_m_snTimeInMilliseconds};
    // Leaves out the last name, the hook target, whose address shows up in the hook record instead
    // of a looked-up field.
    for (int i = 0; i < kMenuSymbolCount - 1; ++i) EXPECT_EQ(fields[i], &symbolTargets[i]) << kMenuSymbols[i];
    ASSERT_EQ(fake_aml::Hooks().size(), 1u);
    EXPECT_EQ(fake_aml::Hooks()[0].op, "HookFunction");
    EXPECT_EQ(fake_aml::Hooks()[0].target, &symbolTargets[kMenuSymbolCount - 1]);
    EXPECT_EQ(fake_aml::Hooks()[0].replacement, Address(MenuRender2dStuff));
    // The loader's trampoline; the fake gives back the target itself.
    EXPECT_EQ(Address(Menu.hostRender2dStuff), &symbolTargets[kMenuSymbolCount - 1]);
    EXPECT_EQ(Menu.items.size(), static_cast<size_t>(kMenuItemCount));
    // The addresses are not real functions, so they must not stay available to later tests.
    fake_aml::ClearSymbols();
}

TEST_F(MenuModel, AnyMissingHostSymbolLeavesTheMenuOut)
{
    const std::string folder = testfiles::MakeTempFolder();
    fake_aml::SetLogFolder(folder.c_str());
    OpenLog(kLogFileName);
    // Every name is withheld once, including the hook target. A single gap is enough to keep the
    // hook from being placed, so the host never runs a menu that lacks one of its functions.
    for (const char* missing : kMenuSymbols) {
        SCOPED_TRACE(missing);
        fake_aml::Reset(false);
        GiveMenuSymbols();
        // Has to follow GiveMenuSymbols, which would otherwise put the address back.
        fake_aml::SetSymbol(missing, nullptr);
        SetUpMenu();
        EXPECT_TRUE(fake_aml::Hooks().empty());
        // Every lookup is still made, so that each missing name is logged.
        EXPECT_EQ(fake_aml::Lookups().size(), static_cast<size_t>(kMenuSymbolCount));
    }
    fake_aml::ClearSymbols();
    const std::string log = testfiles::ReadFile(folder + kLogFileName);
    EXPECT_NE(log.find(testlog::Line(logtext::MenuLeftOut)), std::string::npos) << log;
}

TEST_F(MenuModel, UnboundWidgetSettingsAreNamedAndLeaveTheMenuOut)
{
    const std::string folder = testfiles::MakeTempFolder();
    fake_aml::SetLogFolder(folder.c_str());
    OpenLog(kLogFileName);
    fake_aml::Reset(false);
    GiveMenuSymbols();
    // The fixture has already bound the widgets and filled the items; without this reset the null
    // and empty checks below would see those.
    Menu = SettingsMenu{};
    // With the store marked uninitialized no setting can be bound. The flag goes back right after
    // the call, because cfg is shared with the other tests.
    cfg->bInitialized = false;
    SetUpMenu();
    cfg->bInitialized = true;
    fake_aml::ClearSymbols();
    EXPECT_EQ(Menu.widgetAdd, nullptr);
    // The items are not built either once a widget setting is missing, although all symbols are
    // present.
    EXPECT_TRUE(Menu.items.empty());
    EXPECT_TRUE(fake_aml::Hooks().empty());
    const std::string log = testfiles::ReadFile(folder + kLogFileName);
    EXPECT_NE(log.find(testlog::Line(logtext::SettingNotBound, "Menu", "Widget_Add")), std::string::npos)
        << log;
    // Both the first and the last widget setting are named, so binding does not stop at the first
    // failure.
    EXPECT_NE(log.find(testlog::Line(logtext::SettingNotBound, "Menu", "Widget_ExitMenu")), std::string::npos)
        << log;
    EXPECT_NE(log.find(testlog::Line(logtext::MenuLeftOut)), std::string::npos) << log;
}

TEST_F(MenuModel, OnModLoadSetsUpTheMenuLast)
{
    const std::string folder = testfiles::MakeTempFolder();
    fake_aml::SetLogFolder(folder.c_str());
    Menu = SettingsMenu{};
    OnModLoad();
    // No symbols are supplied here, so the menu is left out, yet its widgets are bound and its
    // items built: those steps come before the missing symbols end the setup.
    EXPECT_NE(Menu.widgetExitMenu, nullptr);
    EXPECT_EQ(Menu.items.size(), static_cast<size_t>(kMenuItemCount));
    const std::string log = testfiles::ReadFile(folder + kLogFileName);
    const size_t menu = log.find(logtext::kMenuLeftOut);
    ASSERT_NE(menu, std::string::npos) << log;
    // No error may follow the menu's line, which shows that nothing set up after the menu reports
    // one. Errors logged before it are allowed.
    EXPECT_EQ(log.find("[ERROR]", menu + 1), std::string::npos) << log;
}

} // namespace
