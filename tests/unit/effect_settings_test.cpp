/*
 * Checks how the settings are bound to the mod's stored configuration: what is read, written and
 * saved on a first run, on a later run, after edits by hand, and while the store is not
 * initialised. The expected rows come from kFirstRunSettings, in the order of binding, and the
 * fake store's call log shows the order of what happened. The bound entries land in global
 * pointers, so the fixture keeps what these held and gives it back after each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_aml.h"
#include "first_run_settings.h"
#include "modframe/modinfo.h"
#include "settings/config.h"
#include "settings/effect_settings.h"

namespace {

using testing::ElementsAreArray;
using testing::IsEmpty;

// 37 effect settings, then SpeedFX, then six menu widgets. Bound() depends on this order of rows.
constexpr int kRowCount = sizeof kFirstRunSettings / sizeof kFirstRunSettings[0];
static_assert(kRowCount == 44);

fake_aml::Store FirstRunStore()
{
    fake_aml::Store store;
    // Keyed by section and key, so the order of the rows is lost here; tests that care about order
    // compare the call log instead.
    for (const FirstRunSetting& row : kFirstRunSettings) store[{row.section, row.key}] = row.firstRunText;
    return store;
}

// Binds on the mod's own store, as start-up does; the entries bound here are freed afterwards and
// the globals given back what they held.
class EffectSettings : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kEffectSettingCount; ++i) before[i] = *EffectSettingTable[i].entry;
        // Saved before the reset, so that nothing this call leaves in the fake's log is counted by
        // a test.
        cfg->Save();
        fake_aml::Reset();
    }
    void TearDown() override { GiveBackGlobals(); }

    void GiveBackGlobals()
    {
        for (int i = 0; i < kEffectSettingCount; ++i) {
            // A reference to the global pointer itself, so the assignment below changes the
            // global. Only an entry that differs from the kept one is deleted: what the globals
            // held before the test is never freed, and a second call finds nothing to do.
            ConfigEntry*& global = *EffectSettingTable[i].entry;
            if (global != before[i]) delete global;
            global = before[i];
        }
    }

    // The 44 bindings of start-up, in its order; the effect settings land in their globals.
    void BindAll()
    {
        // Frees the entries of an earlier BindAll in the same test before the binding overwrites
        // their pointers; without it they would leak.
        GiveBackGlobals();
        BindEffectSettings();
        speedFX.reset(BindSetting(SpeedFXSetting));
        for (int i = 0; i < kMenuWidgetCount; ++i) widgets[i].reset(BindSetting(MenuWidgetSettings[i]));
    }

    // The entry bound for row i of kFirstRunSettings.
    const ConfigEntry* Bound(int i) const
    {
        // Rows 0 to 36 are effect settings, row 37 is SpeedFX, and rows 38 to 43 are widgets: 38 -
        // 37 - 1 gives widget 0, 43 gives widget 5.
        if (i < kEffectSettingCount) return *EffectSettingTable[i].entry;
        if (i == kEffectSettingCount) return speedFX.get();
        return widgets[i - kEffectSettingCount - 1].get();
    }

    // What each global held before the test, by its place in EffectSettingTable.
    ConfigEntry* before[kEffectSettingCount] = {};
    std::unique_ptr<ConfigEntry> speedFX;
    std::unique_ptr<ConfigEntry> widgets[kMenuWidgetCount];
};

// On an empty store each binding leaves three log lines, Read, Write and Save, before the next one
// starts: 132 in all for the 44 rows.
TEST_F(EffectSettings, FirstRunWritesEveryKeyInOrderAndSavesAfterEachBinding)
{
    BindAll();
    std::vector<std::string> expected;
    for (const FirstRunSetting& row : kFirstRunSettings) {
        const std::string name = std::string(row.section) + "/" + row.key;
        expected.push_back("Read " + name);
        expected.push_back("Write " + name + "=" + row.firstRunText);
        expected.push_back("Save morvek.Lumenvista");
    }
    EXPECT_THAT(fake_aml::CallLog(), ElementsAreArray(expected));
    EXPECT_EQ(fake_aml::Saved(), FirstRunStore());
    EXPECT_FALSE(cfg->bChanged);
    EXPECT_TRUE(EffectSettingsBound());

    for (int i = 0; i < kRowCount; ++i) {
        const ConfigEntry* e = Bound(i);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_STREQ(e->szSection, kFirstRunSettings[i].section);
        EXPECT_STREQ(e->szKey, kFirstRunSettings[i].key);
        EXPECT_STREQ(e->szValue, kFirstRunSettings[i].firstRunText);
        EXPECT_STREQ(e->szDefault, kFirstRunSettings[i].firstRunText);
        EXPECT_FALSE(e->bChangedFromDefault) << kFirstRunSettings[i].key;
        // The text is parsed as a double and then narrowed; the bound value must be exactly that
        // float.
        EXPECT_EQ(e->fValue, static_cast<float>(atof(kFirstRunSettings[i].firstRunText)))
            << kFirstRunSettings[i].key;
    }
}

// Exact comparisons on purpose: a stored text such as 0.300000 must give the very float the
// literal 0.3f gives, without a tolerance.
TEST_F(EffectSettings, DefaultsAreTheNearestFloatsAndIntegers)
{
    BindAll();
    EXPECT_EQ(ReadFloat(BloomDarkness), 0.6f);
    EXPECT_EQ(ReadFloat(DofNear), 0.05f);
    EXPECT_EQ(ReadFloat(DofFocusDistance), 0.3f);
    EXPECT_EQ(ReadFloat(EmbossPower), 0.15f);
    EXPECT_EQ(ReadFloat(MiscTrailsIntensity), 0.3f);
    EXPECT_EQ(ReadInt(BloomBlurPasses), 2);
    EXPECT_EQ(ReadInt(DofBlurPasses), 2);
    EXPECT_EQ(ReadInt(MiscAnisotropy), 4);
    EXPECT_EQ(ReadInt(ColorCorrectionHue), 0);
    EXPECT_FALSE(ReadSwitch(BloomEnable));
    EXPECT_FALSE(ReadSwitch(speedFX.get()));
    const int widgetIds[kMenuWidgetCount] = {62, 63, 53, 52, 70, 55};
    for (int i = 0; i < kMenuWidgetCount; ++i) EXPECT_EQ(ReadInt(widgets[i].get()), widgetIds[i]) << i;
}

// Guards against two globals being swapped in the table, which the tests that go by row number
// would not notice.
TEST_F(EffectSettings, EachGlobalHoldsItsOwnSetting)
{
    BindAll();
    const std::map<std::string, const ConfigEntry*> globals = {
        {"Bloom/Enable", BloomEnable},
        {"Bloom/Darkness", BloomDarkness},
        {"Bloom/DarknessNightAdd", BloomDarknessNightAdd},
        {"Bloom/Chroma", BloomChroma},
        {"Bloom/Power", BloomPower},
        {"Bloom/BlurRadius", BloomBlurRadius},
        {"Bloom/BlurPasses", BloomBlurPasses},
        {"Bloom/Debug", BloomDebug},
        {"ColorCorrection/Enable", ColorCorrectionEnable},
        {"ColorCorrection/Brightness", ColorCorrectionBrightness},
        {"ColorCorrection/Saturation", ColorCorrectionSaturation},
        {"ColorCorrection/Contrast", ColorCorrectionContrast},
        {"ColorCorrection/Gamma", ColorCorrectionGamma},
        {"ColorCorrection/Hue", ColorCorrectionHue},
        {"Fxaa/Enable", FxaaEnable},
        {"Fxaa/MulReduce", FxaaMulReduce},
        {"Fxaa/MinReduce", FxaaMinReduce},
        {"Fxaa/MaxSpan", FxaaMaxSpan},
        {"DOF/Enable", DofEnable},
        {"DOF/BlurPasses", DofBlurPasses},
        {"DOF/Near", DofNear},
        {"DOF/Far", DofFar},
        {"DOF/focusDistance", DofFocusDistance},
        {"DOF/OnlyOnCutscene", DofOnlyOnCutscene},
        {"Vignette/Enable", VignetteEnable},
        {"Vignette/Power", VignettePower},
        {"Vignette/Aspect", VignetteAspect},
        {"Emboss/Enable", EmbossEnable},
        {"Emboss/Power", EmbossPower},
        {"Emboss/Offset", EmbossOffset},
        {"Emboss/Angle", EmbossAngle},
        {"Misc/Trails", MiscTrails},
        {"Misc/TrailsIntensity", MiscTrailsIntensity},
        {"Misc/Anisotropy", MiscAnisotropy},
        {"Misc/FastPath", MiscFastPath},
        {"Sharpen/Enable", SharpenEnable},
        {"Sharpen/Strength", SharpenStrength},
    };
    // The map must cover the whole table, so a setting added there without a line here fails, as
    // does a name listed twice.
    ASSERT_EQ(globals.size(), static_cast<size_t>(kEffectSettingCount));
    for (const auto& [name, entry] : globals) {
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(std::string(entry->szSection) + "/" + entry->szKey, name);
    }
}

TEST_F(EffectSettings, ALaterRunTakesTheStoredTextsAndSavesNothing)
{
    BindAll();
    // Clears the log and the save count but keeps the stored values, which makes the next binding
    // a later run.
    fake_aml::Reset(false);
    BindAll();
    std::vector<std::string> expected;
    for (const FirstRunSetting& row : kFirstRunSettings) {
        const std::string name = std::string(row.section) + "/" + row.key;
        expected.push_back("Read " + name);
        // The text is still written back on a later run, but since it equals the stored one no
        // save follows.
        expected.push_back("Write " + name + "=" + row.firstRunText);
    }
    EXPECT_THAT(fake_aml::CallLog(), ElementsAreArray(expected));
    EXPECT_EQ(fake_aml::SaveCount(), 0);
    EXPECT_EQ(fake_aml::Values(), FirstRunStore());
    EXPECT_FALSE(cfg->bChanged);
}

TEST_F(EffectSettings, EditedStoredTextsAreWhatIsBound)
{
    // The texts are put in place before the binding, because an entry takes its value when it is
    // bound.
    fake_aml::Values() = FirstRunStore();
    fake_aml::Values()[{"Bloom", "Power"}] = "2.5";
    fake_aml::Values()[{"Misc", "Anisotropy"}] = "16";
    fake_aml::Values()[{"Fxaa", "Enable"}] = "1";
    fake_aml::Values()[{"DOF", "Enable"}] = "yes";
    fake_aml::Values()[{"Misc", "SpeedFX"}] = "1";
    fake_aml::Values()[{"Menu", "Widget_Menu"}] = "71";
    BindAll();

    EXPECT_EQ(ReadFloat(BloomPower), 2.5f);
    // The flag compares with the default, not with the store: it is set for the edited Power and
    // stays off for the untouched Chroma.
    EXPECT_TRUE(BloomPower->bChangedFromDefault);
    EXPECT_EQ(ReadInt(MiscAnisotropy), 16);
    EXPECT_TRUE(ReadSwitch(FxaaEnable));
    EXPECT_FALSE(ReadSwitch(DofEnable)) << "a bool stored as yes counts as off";
    EXPECT_TRUE(ReadSwitch(speedFX.get()));
    EXPECT_EQ(ReadInt(widgets[WidgetMenu].get()), 71);
    EXPECT_FALSE(BloomChroma->bChangedFromDefault);
    EXPECT_EQ(fake_aml::SaveCount(), 0);
    // The text stays as the user typed it and is not rewritten as 2.500000.
    EXPECT_EQ(fake_aml::Values().at({"Bloom", "Power"}), "2.5");
}

TEST_F(EffectSettings, AKeyDeletedByHandIsWrittenBackAndSavedByItsOwnBinding)
{
    fake_aml::Values() = FirstRunStore();
    fake_aml::Values().erase({"DOF", "focusDistance"});
    BindAll();
    EXPECT_EQ(fake_aml::SaveCount(), 1);
    EXPECT_EQ(fake_aml::Saved(), FirstRunStore());
    // One copy of the log, so that the iterators compared and stepped below belong to the same
    // vector.
    const std::vector<std::string> log = fake_aml::CallLog();
    const auto save = std::find(log.begin(), log.end(), "Save morvek.Lumenvista");
    ASSERT_NE(save, log.end());
    // The line just before the only save is the write of the deleted key, so its own binding saved
    // it, not a later one. Stepping back is valid, since reads and writes come before the save.
    EXPECT_EQ(*(save - 1), "Write DOF/focusDistance=0.300000");
}

TEST_F(EffectSettings, NothingIsBoundWhileTheStoreIsNotInitialised)
{
    cfg->bInitialized = false;
    BindEffectSettings();
    // The store object is shared by the tests, so the flag is set back before anything is checked.
    cfg->bInitialized = true;
    EXPECT_FALSE(EffectSettingsBound());
    // Relies on the globals being null when the test begins, which holds as long as each test
    // gives them back.
    for (const EffectSetting& setting : EffectSettingTable) EXPECT_EQ(*setting.entry, nullptr);
    EXPECT_THAT(fake_aml::Calls(), IsEmpty());
}

} // namespace
