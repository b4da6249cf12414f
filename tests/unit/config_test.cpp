/*
 * Checks how settings are bound, read, changed and saved, by running the store against an
 * in-memory fake of the loader's config interface. The fake keeps live values, a separate saved
 * copy and a log of calls, so a test can compare both the resulting texts and the exact order of
 * reads, writes and saves. ConfigOperations builds a new store for a test, and ConfigSetters
 * extends it with five entries that are already bound and saved. The fake's state is shared by the
 * whole process: Reset() empties it, while Reset(false) forgets the calls but keeps the values. A
 * test therefore seeds its values after the first and before the binding it examines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_aml.h"
#include "modframe/modinfo.h"
#include "settings/config.h"
#include "settings/effect_settings.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Goes straight to the fake's live values, so seeding leaves nothing in the call log that the
// tests compare entry by entry.
void Seed(const std::string& section, const std::string& key, const std::string& text)
{
    fake_aml::Values()[{section, key}] = text;
}

// Looks up with find, because operator[] would insert an empty text for an absent key. The marker
// keeps an absent key distinct from one stored empty.
std::string Stored(const std::string& section, const std::string& key)
{
    const auto it = fake_aml::Values().find({section, key});
    return it == fake_aml::Values().end() ? "<missing>" : it->second;
}

// Red lands in the lowest byte and alpha in the highest: {255, 128, 0, 255} becomes 0xFF0080FF.
// Alpha is cast before its shift, since a value of 128 or more would otherwise reach the sign bit
// of an int.
uint32_t Packed(rgba_t c) { return c.r | c.g << 8 | c.b << 16 | static_cast<uint32_t>(c.a) << 24; }

// Hides the config interface from the loader for the life of the object.
struct MissingConfigInterface {
    MissingConfigInterface() { fake_aml::SetMissingInterface("AMLConfig", true); }
    // The switch belongs to the fake, not to one test, so it has to be turned back or later tests
    // would find no interface either.
    ~MissingConfigInterface() { fake_aml::SetMissingInterface("AMLConfig", false); }
};

// A fresh store "test.mod" over an empty fake store, with the constructor's calls forgotten.
class ConfigOperations : public testing::Test {
protected:
    void SetUp() override
    {
        // Empties the values first, so that nothing from an earlier test counts as a present key.
        fake_aml::Reset();
        config = std::make_unique<Config>("test.mod");
        // Drops the CreateStore and Load calls of the constructor. Without this, each expected log
        // in the derived tests would have to begin with them.
        fake_aml::Reset(false);
    }

    // The test owns what it binds; the mod itself never frees an entry.
    ConfigEntry* Keep(ConfigEntry* entry)
    {
        // Returns the same pointer, so a binding can be wrapped in place. A null result is stored
        // harmlessly as an empty unique_ptr, and the caller still sees the null.
        owned.emplace_back(entry);
        return entry;
    }

    std::unique_ptr<Config> config;
    // Declared after config and so destroyed before it: the entries go while the store their
    // pOwner points to still exists.
    std::vector<std::unique_ptr<ConfigEntry>> owned;
};

TEST(ConfigConstruction, CreatesTheStoreThenLoadsItUnderItsModId)
{
    fake_aml::Reset();
    const char* id = "test.mod";
    Config c(id);
    EXPECT_THAT(fake_aml::CallLog(), ElementsAre("CreateStore", "Load test.mod"));
    EXPECT_TRUE(c.bInitialized);
    EXPECT_FALSE(c.bChanged);
    // Compares addresses, not characters: the store keeps the caller's pointer, so the id text has
    // to outlive it.
    EXPECT_EQ(c.szModId, id);
    EXPECT_EQ(c.hStore, 7u);
    EXPECT_NE(c.pInterface, nullptr);

    fake_aml::Reset(false);
    c.Init();
    c.Save();
    EXPECT_THAT(fake_aml::CallLog(), IsEmpty())
        << "Init after the constructor and Save with nothing changed do nothing";
}

TEST(ConfigConstruction, TheModsOwnStoreIsReadyAfterStaticInitialisation)
{
    // There is no Reset or setup here, because cfg was constructed before main. The assertion ends
    // the test before a null cfg would be dereferenced.
    ASSERT_NE(cfg, nullptr);
    EXPECT_TRUE(cfg->bInitialized);
    EXPECT_STREQ(cfg->szModId, "morvek.Lumenvista");
    EXPECT_NE(cfg->pInterface, nullptr);
}

TEST(ConfigConstruction, WithoutTheInterfaceNothingIsBoundReadOrWritten)
{
    fake_aml::Reset();
    // Must come before the Config, whose constructor is what asks for the interface.
    MissingConfigInterface missing;
    Config c("test.mod");
    EXPECT_FALSE(c.bInitialized);
    EXPECT_EQ(c.pInterface, nullptr);

    // pLastEntry is static and may still hold an entry from an earlier test, so the check is that
    // it stays the same, not that it is null.
    ConfigEntry* const last = Config::pLastEntry;
    EXPECT_EQ(c.Bind("K", "text", "S"), nullptr);
    EXPECT_EQ(c.Bind("K", 4, "S"), nullptr);
    EXPECT_EQ(c.Bind("K", 0.5f, "S"), nullptr);
    EXPECT_EQ(c.Bind("K", true, "S"), nullptr);
    EXPECT_EQ(c.Bind("K", rgba_t{1, 2, 3, 4}, "S"), nullptr);
    EXPECT_EQ(Config::pLastEntry, last);

    // Without an interface the getters return null, zero or false and not the default they were
    // given: GetInt with default 4 gives 0.
    EXPECT_EQ(c.GetString("K", "text", "S"), nullptr);
    EXPECT_EQ(c.GetInt("K", 4, "S"), 0);
    EXPECT_EQ(c.GetFloat("K", 0.5f, "S"), 0.0f);
    EXPECT_FALSE(c.GetBool("K", true, "S"));
    EXPECT_EQ(Packed(c.GetColor("K", rgba_t{1, 2, 3, 4}, "S")), 0u);

    c.Init();
    // Raised by hand so that Save has a reason to write. That it still makes no call shows that
    // the missing initialisation stops it, not a lack of changes.
    c.bChanged = true;
    c.Save();
    EXPECT_FALSE(c.bInitialized);
    EXPECT_THAT(fake_aml::Calls(), IsEmpty());
}

TEST_F(ConfigOperations, InitLoadsOnlyWhileNotInitialised)
{
    // Puts the store back into its unloaded state. The log then holds one Load for two Init calls
    // and no second CreateStore, so the store handle is reused.
    config->bInitialized = false;
    config->Init();
    EXPECT_TRUE(config->bInitialized);
    config->Init();
    EXPECT_THAT(fake_aml::CallLog(), ElementsAre("Load test.mod"));
}

TEST_F(ConfigOperations, SaveWritesOutOnlyUnsavedChangesOfAnInitialisedStore)
{
    config->bChanged = true;
    config->Save();
    EXPECT_FALSE(config->bChanged);
    config->Save();
    EXPECT_THAT(fake_aml::CallLog(), ElementsAre("Save test.mod"));

    fake_aml::Reset(false);
    config->bInitialized = false;
    config->bChanged = true;
    config->Save();
    // The flag survives a Save that could not run, so the change remains marked as unsaved.
    EXPECT_TRUE(config->bChanged);
    EXPECT_THAT(fake_aml::Calls(), IsEmpty());
}

// One binding of each kind, with what it writes for a missing key.
struct BindCase {
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores, and which must be unique within the suite.
    const char* name;
    std::function<ConfigEntry*(Config&)> bind;
    // Expected in szDefault, whereas firstRunText is expected in szValue, in the written value and
    // in the saved copy.
    const char* defaultText;
    const char* firstRunText;
    int32_t nValue;
    float fValue;
};

std::string BindCaseName(const testing::TestParamInfo<BindCase>& info) { return info.param.name; }

class ConfigBindMissingKey : public ConfigOperations, public testing::WithParamInterface<BindCase> { };

// Runs each kind twice, and both rounds must give the same order: read, write the default, save.
// The save clears bChanged, and bChangedFromDefault stays false because the value is the default.
TEST_P(ConfigBindMissingKey, WritesTheDefaultTextAndSavesOnce)
{
    const BindCase& c = GetParam();
    // A key stored with an empty text counts as missing.
    for (const bool storedEmpty : {false, true}) {
        SCOPED_TRACE(storedEmpty ? "stored empty" : "missing");
        // The first round leaves the default in the store. Without emptying it, the second round
        // would find a present key.
        fake_aml::Reset();
        if (storedEmpty) Seed("Sect", "Key", "");

        ConfigEntry* e = Keep(c.bind(*config));
        ASSERT_NE(e, nullptr);
        EXPECT_THAT(fake_aml::CallLog(),
            ElementsAre("Read Sect/Key", std::string("Write Sect/Key=") + c.firstRunText, "Save test.mod"));
        EXPECT_EQ(fake_aml::Saved().at({"Sect", "Key"}), c.firstRunText);
        EXPECT_EQ(Config::pLastEntry, e);
        EXPECT_EQ(e->pOwner, config.get());
        EXPECT_TRUE(e->bLoaded);
        EXPECT_FALSE(e->bChangedFromDefault);
        EXPECT_FALSE(config->bChanged);
        EXPECT_STREQ(e->szSection, "Sect");
        EXPECT_STREQ(e->szKey, "Key");
        EXPECT_STREQ(e->szValue, c.firstRunText);
        EXPECT_STREQ(e->szDefault, c.defaultText);
        EXPECT_EQ(e->nValue, c.nValue);
        EXPECT_EQ(e->fValue, c.fValue);
    }
}

// The numbers are read from the start of the text, whatever the kind. "12.5 apples" gives 12 and
// 12.5, -2.75 is cut toward zero to -2, and a colour gives its red channel, 255. Floats are
// printed with six decimals, so 0.6f becomes "0.600000" and still reads back as the same float.
INSTANTIATE_TEST_SUITE_P(Kinds, ConfigBindMissingKey,
    testing::Values(BindCase{"Int", [](Config& c) { return c.Bind("Key", 4, "Sect"); }, "4", "4", 4, 4.0f},
        BindCase{"NegativeInt", [](Config& c) { return c.Bind("Key", -7, "Sect"); }, "-7", "-7", -7, -7.0f},
        BindCase{
            "Float", [](Config& c) { return c.Bind("Key", 0.6f, "Sect"); }, "0.600000", "0.600000", 0, 0.6f},
        BindCase{"NegativeFloat", [](Config& c) { return c.Bind("Key", -2.75f, "Sect"); }, "-2.750000",
            "-2.750000", -2, -2.75f},
        BindCase{"BoolTrue", [](Config& c) { return c.Bind("Key", true, "Sect"); }, "1", "1", 1, 1.0f},
        BindCase{"BoolFalse", [](Config& c) { return c.Bind("Key", false, "Sect"); }, "0", "0", 0, 0.0f},
        BindCase{"Text", [](Config& c) { return c.Bind("Key", "12.5 apples", "Sect"); }, "12.5 apples",
            "12.5 apples", 12, 12.5f},
        BindCase{"Color",
            [](Config& c) {
                return c.Bind("Key", rgba_t{255, 128, 0, 7}, "Sect");
            },
            "255 128 0 7", "255 128 0 7", 255, 255.0f}),
    BindCaseName);

// A binding of a present key, and what it makes of the stored text.
struct PresentCase {
    const char* name;
    std::function<ConfigEntry*(Config&)> bind;
    const char* stored;
    int32_t nValue;
    float fValue; // NaN: expect NaN
    // Whether the stored value differs from the bound default, compared in the way of the entry's
    // kind and not as plain text.
    bool changedFromDefault;
};

std::string PresentCaseName(const testing::TestParamInfo<PresentCase>& info) { return info.param.name; }

class ConfigBindPresentKey : public ConfigOperations, public testing::WithParamInterface<PresentCase> { };

// A present key is also written back, but that alone does not raise bChanged, so no Save follows
// the write.
TEST_P(ConfigBindPresentKey, TakesTheStoredTextAndWritesItBackWithoutSaving)
{
    const PresentCase& c = GetParam();
    Seed("Sect", "Key", c.stored);
    ConfigEntry* e = Keep(c.bind(*config));
    ASSERT_NE(e, nullptr);
    EXPECT_THAT(fake_aml::CallLog(), ElementsAre("Read Sect/Key", std::string("Write Sect/Key=") + c.stored));
    EXPECT_FALSE(config->bChanged);
    EXPECT_EQ(Config::pLastEntry, e);
    EXPECT_TRUE(e->bLoaded);
    EXPECT_STREQ(e->szValue, c.stored);
    EXPECT_EQ(e->nValue, c.nValue);
    // NaN is unequal to itself, so an equality check would fail even for the expected result.
    if (std::isnan(c.fValue))
        EXPECT_TRUE(std::isnan(e->fValue)) << e->fValue;
    else
        EXPECT_EQ(e->fValue, c.fValue);
    EXPECT_EQ(e->bChangedFromDefault, c.changedFromDefault);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Its 128 survives the three-decimal fraction form: 0.502 × 255 = 128.01, which is cut to 128. The
// fraction cases depend on this.
constexpr rgba_t kOrange{255, 128, 0, 255};

// The type of the default selects the Bind overload, and with it the comparison: 4 binds an int,
// 1.0f a float, false a bool.
ConfigEntry* BindInt4(Config& c) { return c.Bind("Key", 4, "Sect"); }
ConfigEntry* BindFloat1(Config& c) { return c.Bind("Key", 1.0f, "Sect"); }
ConfigEntry* BindFloatNaN(Config& c) { return c.Bind("Key", kNaN, "Sect"); }
ConfigEntry* BindBoolFalse(Config& c) { return c.Bind("Key", false, "Sect"); }
ConfigEntry* BindBoolTrue(Config& c) { return c.Bind("Key", true, "Sect"); }
ConfigEntry* BindText(Config& c) { return c.Bind("Key", "abc", "Sect"); }
ConfigEntry* BindOrange(Config& c) { return c.Bind("Key", kOrange, "Sect"); }

// "4.9" against the int 4 counts as unchanged, because the integer parts are compared, while
// fValue keeps 4.9. "true" and "yes" have no leading number and so read as 0, which is off. NaN
// differs from any default, even NaN. Colours are compared after parsing, so three values match
// with alpha 255 and fractions match too, yet nValue stays the leading number of the text: 1 for
// "1.000 0.502 0.000 1.000".
INSTANTIATE_TEST_SUITE_P(Kinds, ConfigBindPresentKey,
    testing::Values(PresentCase{"IntSame", BindInt4, "4", 4, 4.0f, false},
        PresentCase{"IntOther", BindInt4, "7", 7, 7.0f, true},
        PresentCase{"IntFromFloatText", BindInt4, "4.9", 4, 4.9f, false},
        PresentCase{"IntGarbage", BindInt4, "four", 0, 0.0f, true},
        PresentCase{"FloatSixDecimals", BindFloat1, "0.600000", 0, 0.6f, true},
        PresentCase{"FloatSame", BindFloat1, "1", 1, 1.0f, false},
        PresentCase{"FloatStoredNaN", BindFloat1, "nan", 0, kNaN, true},
        PresentCase{"FloatDefaultNaN", BindFloatNaN, "1.0", 1, 1.0f, true},
        PresentCase{"FloatBothNaN", BindFloatNaN, "nan", 0, kNaN, true},
        PresentCase{"BoolTrueTextIsOff", BindBoolFalse, "true", 0, 0.0f, false},
        PresentCase{"BoolTwoIsOn", BindBoolFalse, "2", 2, 2.0f, true},
        PresentCase{"BoolYesIsOffAgainstOn", BindBoolTrue, "yes", 0, 0.0f, true},
        PresentCase{"BoolOneAgainstOn", BindBoolTrue, "1", 1, 1.0f, false},
        PresentCase{"TextSame", BindText, "abc", 0, 0.0f, false},
        PresentCase{"TextOther", BindText, "abd", 0, 0.0f, true},
        PresentCase{"TextTrailingSpace", BindText, "abc ", 0, 0.0f, true},
        PresentCase{"ColorSame", BindOrange, "255 128 0 255", 255, 255.0f, false},
        PresentCase{"ColorThreeValues", BindOrange, "255 128 0", 255, 255.0f, false},
        PresentCase{"ColorFractions", BindOrange, "1.000 0.502 0.000 1.000", 1, 1.0f, false},
        PresentCase{"ColorOtherAlpha", BindOrange, "255 128 0 254", 255, 255.0f, true},
        PresentCase{"ColorNotAColor", BindOrange, "255", 255, 255.0f, true}),
    PresentCaseName);

TEST_F(ConfigOperations, BindingAPresentKeyKeepsAnEarlierUnsavedChangeAndSavesIt)
{
    Seed("Sect", "Key", "7");
    // Stands for a setter call before the binding. Bind saves when the flag is up, whoever raised
    // it, so the write-back of the present 7 is followed by a Save.
    config->bChanged = true;
    ConfigEntry* e = Keep(config->Bind("Key", 4, "Sect"));
    EXPECT_THAT(fake_aml::CallLog(), ElementsAre("Read Sect/Key", "Write Sect/Key=7", "Save test.mod"));
    EXPECT_FALSE(config->bChanged);
    EXPECT_EQ(e->nValue, 7);
}

TEST_F(ConfigOperations, LongNamesAreCutAndTheStoreIsWrittenUnderTheCutNames)
{
    const std::string section(70, 'S');
    const std::string key(80, 'K');
    ConfigEntry* e = Keep(config->Bind(key.c_str(), 3, section.c_str()));
    // 63 characters and the terminator remain of the 70 and 80 given. The read is logged with the
    // full names and the write with the cut ones, so the value ends up under the cut names.
    const std::string cutSection = section.substr(0, 63);
    const std::string cutKey = key.substr(0, 63);
    EXPECT_EQ(std::string(e->szSection), cutSection);
    EXPECT_EQ(std::string(e->szKey), cutKey);
    EXPECT_THAT(fake_aml::CallLog(),
        ElementsAre(
            "Read " + section + "/" + key, "Write " + cutSection + "/" + cutKey + "=3", "Save test.mod"));
    EXPECT_EQ(Stored(cutSection, cutKey), "3");
}

TEST_F(ConfigOperations, LongValueAndDefaultTextsAreCut)
{
    const std::string longText(500, 'v');
    Seed("Sect", "Key", longText);
    ConfigEntry* fromStore = Keep(config->Bind("Key", longText.c_str(), "Sect"));
    // The value keeps one character less than the default text: 382 against 383 of the 500 given.
    EXPECT_EQ(std::string(fromStore->szValue), longText.substr(0, 382));
    EXPECT_EQ(fromStore->szValue[383], '\0');
    EXPECT_EQ(std::string(fromStore->szDefault), longText.substr(0, 383));
    // The write-back uses the entry's cut text, so it replaces the longer text in the store.
    EXPECT_EQ(Stored("Sect", "Key"), longText.substr(0, 382));

    // Empties the store so that the same key is now missing and the text arrives through the
    // default. The Config object itself stays initialised.
    fake_aml::Reset();
    ConfigEntry* fromDefault = Keep(config->Bind("Key", longText.c_str(), "Sect"));
    EXPECT_EQ(std::string(fromDefault->szDefault), longText.substr(0, 383));
    EXPECT_EQ(std::string(fromDefault->szValue), longText.substr(0, 382));
    EXPECT_EQ(fake_aml::Saved().at({"Sect", "Key"}), longText.substr(0, 382));

    fromDefault->SetString((longText + "w").c_str());
    EXPECT_EQ(std::string(fromDefault->szValue), longText.substr(0, 382));
    EXPECT_EQ(fromDefault->szValue[383], '\0');
}

TEST_F(ConfigOperations, TwoBindingsOfOneKeyAreIndependentEntries)
{
    ConfigEntry* first = Keep(config->Bind("Key", 1, "Sect"));
    ConfigEntry* second = Keep(config->Bind("Key", 1, "Sect"));
    ASSERT_NE(first, second);
    EXPECT_EQ(Config::pLastEntry, second);
    // Writes through to the store but not to the other entry: the second keeps 1 although the
    // stored text is now "5".
    first->SetInt(5);
    EXPECT_EQ(second->nValue, 1);
    EXPECT_EQ(Stored("Sect", "Key"), "5");
}

// Entries bound from a missing key, so that the store starts saved.
class ConfigSetters : public ConfigOperations {
protected:
    void SetUp() override
    {
        // Has to run first, since it creates the config that the bindings below use.
        ConfigOperations::SetUp();
        intEntry = Keep(config->Bind("Int", 3, "Sect"));
        floatEntry = Keep(config->Bind("Float", 0.5f, "Sect"));
        boolEntry = Keep(config->Bind("Bool", true, "Sect"));
        textEntry = Keep(config->Bind("Text", "abc", "Sect"));
        colorEntry = Keep(config->Bind("Color", kOrange, "Sect"));
        // Each binding wrote and saved its default, so bChanged is down and the saved copy holds
        // five texts. Only the calls are forgotten here; the saved texts are still needed by the
        // tests.
        fake_aml::Reset(false);
    }
    ConfigEntry* intEntry = nullptr;
    ConfigEntry* floatEntry = nullptr;
    ConfigEntry* boolEntry = nullptr;
    ConfigEntry* textEntry = nullptr;
    ConfigEntry* colorEntry = nullptr;
};

TEST_F(ConfigSetters, UnchangedValuesWriteNothingAndLeaveTheChangedFlagAlone)
{
    // Both starting states are tried, because a setter that cleared the flag would go unnoticed
    // with false, and one that raised it would go unnoticed with true.
    for (const bool changedBefore : {false, true}) {
        config->bChanged = changedBefore;
        intEntry->SetInt(3);
        floatEntry->SetFloat(0.5f);
        boolEntry->SetBool(true);
        textEntry->SetString("abc");
        EXPECT_EQ(config->bChanged, changedBefore);
    }
    EXPECT_THAT(fake_aml::Calls(), IsEmpty());
}

// A setter refreshes the text, nValue and fValue together, then writes the text to the live values
// and raises bChanged. Writing to disk is left to Save, so several changes can share one.
TEST_F(ConfigSetters, ChangedValuesAreWrittenInAllFormsWithoutSaving)
{
    intEntry->SetInt(-9);
    EXPECT_EQ(intEntry->nValue, -9);
    EXPECT_EQ(intEntry->fValue, -9.0f);
    floatEntry->SetFloat(2.75f);
    EXPECT_EQ(floatEntry->nValue, 2);
    EXPECT_EQ(floatEntry->fValue, 2.75f);
    boolEntry->SetBool(false);
    EXPECT_EQ(boolEntry->nValue, 0);
    EXPECT_EQ(boolEntry->fValue, 0.0f);
    textEntry->SetString("7.5 cats");
    EXPECT_EQ(textEntry->nValue, 7);
    EXPECT_EQ(textEntry->fValue, 7.5f);
    floatEntry->SetFloat(-2.75f);
    EXPECT_EQ(floatEntry->nValue, -2);

    EXPECT_THAT(fake_aml::CallLog(),
        ElementsAre("Write Sect/Int=-9", "Write Sect/Float=2.750000", "Write Sect/Bool=0",
            "Write Sect/Text=7.5 cats", "Write Sect/Float=-2.750000"));
    EXPECT_TRUE(config->bChanged);
    EXPECT_EQ(fake_aml::SaveCount(), 0);
    EXPECT_EQ(fake_aml::Saved().at({"Sect", "Float"}), "0.500000")
        << "the disk keeps the bound text until Save";
}

TEST_F(ConfigSetters, LeaveChangedFromDefaultAsTheBindingSetIt)
{
    Seed("Sect", "Other", "8");
    ConfigEntry* edited = Keep(config->Bind("Other", 4, "Sect"));
    ASSERT_TRUE(edited->bChangedFromDefault);
    // Back to the default of 4, yet the flag stays true: it records what the binding found, not
    // the present state.
    edited->SetInt(4);
    EXPECT_TRUE(edited->bChangedFromDefault);
    intEntry->SetInt(100);
    EXPECT_FALSE(intEntry->bChangedFromDefault);
}

TEST_F(ConfigSetters, BoolComparesAgainstOneOrZero)
{
    // A stored 2 is on, but SetBool(true) still rewrites it in the bool form.
    Seed("Sect", "Two", "2");
    ConfigEntry* two = Keep(config->Bind("Two", false, "Sect"));
    fake_aml::Reset(false);
    two->SetBool(true);
    EXPECT_THAT(fake_aml::CallLog(), ElementsAre("Write Sect/Two=1"));
    EXPECT_EQ(two->nValue, 1);
}

TEST_F(ConfigSetters, AnEntryWithoutAValueIsAlwaysWritten)
{
    // Lives on the stack, so it must not be passed to Keep, which would delete it. All fields
    // start at zero, so pOwner and the names have to be filled in before a setter can write.
    ConfigEntry blank{};
    blank.pOwner = config.get();
    strcpy(blank.szSection, "Sect");
    strcpy(blank.szKey, "Blank");
    blank.SetInt(0);
    EXPECT_TRUE(blank.bLoaded);
    // The first call wrote although nValue was already 0, because the entry held no value yet.
    // This one finds 0 held and writes nothing.
    blank.SetInt(0);
    EXPECT_THAT(fake_aml::CallLog(), ElementsAre("Write Sect/Blank=0"));
}

TEST_F(ConfigSetters, SetColorAlwaysWritesAndKeepsTheRedChannelInTheNumbers)
{
    colorEntry->SetColor(kOrange, false);
    colorEntry->SetColor(kOrange, false);
    colorEntry->SetColor(kOrange, true);
    EXPECT_THAT(fake_aml::CallLog(),
        ElementsAre("Write Sect/Color=255 128 0 255", "Write Sect/Color=255 128 0 255",
            "Write Sect/Color=1.000 0.502 0.000 1.000"));
    EXPECT_TRUE(config->bChanged);
    EXPECT_EQ(fake_aml::SaveCount(), 0);
    // Taken from the red channel and not from the text: the last text starts with "1.000", which a
    // binding would read as 1. Checked before ParseColor, which replaces nValue with the packed
    // colour.
    EXPECT_EQ(colorEntry->nValue, 255);
    EXPECT_EQ(colorEntry->fValue, 255.0f);
    EXPECT_EQ(Packed(colorEntry->ParseColor()), Packed(kOrange));
}

TEST_F(ConfigSetters, TheFractionFormLosesUpToOneStep)
{
    colorEntry->SetColor(rgba_t{32, 64, 128, 255}, true);
    // 32 / 255 = 0.12549 is printed as 0.125, and 0.125 × 255 = 31.875 is cut to 31. For 64 the
    // rounding goes up to 0.251, which gives 64.005 and so 64 again.
    EXPECT_STREQ(colorEntry->szValue, "0.125 0.251 0.502 1.000");
    const rgba_t back = colorEntry->ParseColor();
    EXPECT_EQ(back.r, 31);
    EXPECT_EQ(back.g, 64);
    EXPECT_EQ(back.b, 128);
    EXPECT_EQ(back.a, 255);
}

TEST_F(ConfigSetters, SetFloatOfTheHeldNaNStillWrites)
{
    floatEntry->SetFloat(kNaN);
    // The setter skips values equal to the held one, and NaN never is, so the repeated call writes
    // again.
    floatEntry->SetFloat(kNaN);
    EXPECT_EQ(fake_aml::CountOf("WriteValue"), 2);
    EXPECT_EQ(floatEntry->nValue, 0);
}

TEST_F(ConfigSetters, AReaderOnAnotherThreadSeesOnlyWholeValues)
{
    std::atomic<bool> done{false};
    // A plain bool is enough: only the reader thread changes it, and the main thread looks at it
    // after join, which orders the two accesses.
    bool onlyWritten = true;
    std::thread reader([&] {
        while (!done.load()) {
            // The two reads are separate, so f and n may come from different writes, such as 1.5
            // with 2. Each is therefore checked only against the values ever set: 0.5, 1.5 and
            // 2.5, or 0 to 2.
            const float f = ReadFloat(floatEntry);
            const int32_t n = ReadInt(floatEntry);
            onlyWritten = onlyWritten && (f == 0.5f || f == 1.5f || f == 2.5f) && n >= 0 && n <= 2;
        }
    });
    for (int i = 0; i < 2000; ++i) floatEntry->SetFloat(i % 2 == 0 ? 1.5f : 2.5f);
    done.store(true);
    reader.join();
    EXPECT_TRUE(onlyWritten);
}

struct ParseCase {
    const char* text;
    rgba_t colour;
};

class ConfigParseColor : public ConfigSetters, public testing::WithParamInterface<ParseCase> { };

TEST_P(ConfigParseColor, ReadsIntegersFirstThenFractions)
{
    const ParseCase& c = GetParam();
    colorEntry->SetString(c.text);
    // A recognisable number, so that the last check can tell whether ParseColor stored the packed
    // colour or left the field alone.
    colorEntry->nValue = 0x11223344;
    const rgba_t got = colorEntry->ParseColor();
    EXPECT_EQ(Packed(got), Packed(c.colour)) << '"' << c.text << '"';
    EXPECT_EQ(static_cast<uint32_t>(colorEntry->nValue), Packed(c.colour));
}

// Whole numbers are tried first, so "1 0 0" is a red of 1 and not full red, whereas "1.0 0 0 0.5"
// falls through to fractions and gives 255, 0, 0, 127. Fractions are multiplied by 255 and cut:
// 0.25 gives 63.75 and so 63. A missing alpha means 255, a fifth value is ignored, and tabs and
// newlines separate as spaces do.
INSTANTIATE_TEST_SUITE_P(Texts, ConfigParseColor,
    testing::Values(ParseCase{"255 128 0", {255, 128, 0, 255}}, ParseCase{"255 128 0 64", {255, 128, 0, 64}},
        ParseCase{"0.5 0.5 0.5 1", {127, 127, 127, 255}}, ParseCase{"0.5 0.25 1", {127, 63, 255, 255}},
        ParseCase{"1 0 0", {1, 0, 0, 255}}, ParseCase{"1 2 3 4 5", {1, 2, 3, 4}},
        ParseCase{" 7\t8\n9 ", {7, 8, 9, 255}}, ParseCase{"0 0 0 0", {0, 0, 0, 0}},
        ParseCase{"1.0 0 0 0.5", {255, 0, 0, 127}}));

class ConfigParseColorUnchanged : public ConfigSetters, public testing::WithParamInterface<const char*> { };

TEST_P(ConfigParseColorUnchanged, KeepsTheIntegerForTextsThatAreNoColour)
{
    colorEntry->SetString(GetParam());
    colorEntry->nValue = 0x11223344;
    // The kept integer is itself unpacked as the colour, red from the lowest byte: 0x44, 0x33,
    // 0x22 and alpha 0x11.
    EXPECT_EQ(Packed(colorEntry->ParseColor()), 0x11223344u);
    EXPECT_EQ(colorEntry->nValue, 0x11223344);
}

// A text fails when neither reading accepts it: "300 0 0" exceeds both 255 and 1, "0 0 0 256"
// fails on alpha alone, and "10 20" has fewer than three values.
INSTANTIATE_TEST_SUITE_P(Texts, ConfigParseColorUnchanged,
    testing::Values("300 0 0", "10 20", "-1 0 0 0", "0 0 0 256", "1.5 0 0", "-0.5 0 0", "0.5 0.5", "garbage",
        "", "nan 0 0"));

struct BufferCase {
    unsigned int size;
    const char* expected;
};

class ConfigEntryGetString : public ConfigSetters, public testing::WithParamInterface<BufferCase> { };

TEST_P(ConfigEntryGetString, CopiesAtMostSizeMinusOneCharactersAndTerminates)
{
    const BufferCase& c = GetParam();
    char buffer[16];
    // The filler shows which bytes were touched. With size 0 not even a terminator may be written,
    // so all 16 stay '#'.
    memset(buffer, '#', sizeof buffer);
    textEntry->SetString("abcdef");
    textEntry->GetString(buffer, c.size);
    // strnlen bounds the scan to the buffer, because in the size 0 case there is no terminator to
    // stop at.
    EXPECT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)), c.expected);
    // Starts at the given size, not behind the terminator: bytes between the two, such as 7 to 11
    // for size 12, are left open.
    for (unsigned int i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConfigEntryGetString,
    testing::Values(BufferCase{0, "################"}, BufferCase{1, ""}, BufferCase{4, "abc"},
        BufferCase{7, "abcdef"}, BufferCase{12, "abcdef"}));

TEST_F(ConfigOperations, GetWithAPresentValueReadsWithoutWriting)
{
    Seed("Sect", "Text", "hello");
    Seed("Sect", "Int", "12abc");
    Seed("Sect", "Float", "0.25");
    Seed("Sect", "BoolTwo", "2");
    Seed("Sect", "BoolTrue", "true");
    // Unlike Bind, a getter that finds its value must not save a pending change, so the flag has
    // to be still up at the end.
    config->bChanged = true;

    EXPECT_EQ(config->GetString("Text", "dflt", "Sect"), fake_aml::Values().at({"Sect", "Text"}).c_str())
        << "the store's own text, not a copy";
    EXPECT_EQ(config->GetInt("Int", 5, "Sect"), 12);
    EXPECT_EQ(config->GetFloat("Float", 5.0f, "Sect"), 0.25f);
    EXPECT_TRUE(config->GetBool("BoolTwo", false, "Sect"));
    // A present text wins over the default even when it holds no number: "true" reads as 0 and so
    // as false.
    EXPECT_FALSE(config->GetBool("BoolTrue", true, "Sect"));

    EXPECT_THAT(fake_aml::CallLog(),
        ElementsAre(
            "Read Sect/Text", "Read Sect/Int", "Read Sect/Float", "Read Sect/BoolTwo", "Read Sect/BoolTrue"));
    EXPECT_TRUE(config->bChanged);
}

TEST_F(ConfigOperations, GetWithAMissingValueWritesTheDefaultAndSaves)
{
    const char* dflt = "dflt";
    // An empty text takes the same path as an absent key, here for GetInt.
    Seed("Sect", "Int", "");
    // Equal addresses: the caller's own default is returned, so the result lives only as long as
    // that text.
    EXPECT_EQ(config->GetString("Text", dflt, "Sect"), dflt);
    EXPECT_EQ(config->GetInt("Int", -5, "Sect"), -5);
    EXPECT_EQ(config->GetFloat("Float", 0.6f, "Sect"), 0.6f);
    EXPECT_TRUE(config->GetBool("Bool", true, "Sect"));
    EXPECT_THAT(fake_aml::CallLog(),
        ElementsAre("Read Sect/Text", "Write Sect/Text=dflt", "Save test.mod", "Read Sect/Int",
            "Write Sect/Int=-5", "Save test.mod", "Read Sect/Float", "Write Sect/Float=0.600000",
            "Save test.mod", "Read Sect/Bool", "Write Sect/Bool=1", "Save test.mod"));
    EXPECT_FALSE(config->bChanged);
}

TEST_F(ConfigOperations, GetFloatCutsTheDefaultTextTo23Characters)
{
    // 1e30f prints as 1000000015047466219876688855040.000000.
    EXPECT_EQ(config->GetFloat("Big", 1e30f, "Sect"), 1e30f);
    // The text stops after 23 digits, while the returned value is the default itself and not a
    // reading of the cut text.
    EXPECT_EQ(Stored("Sect", "Big"), "10000000150474662198766");
}

TEST_F(ConfigOperations, GetColorBindsATemporaryEntryAndParsesIt)
{
    // Gives pLastEntry a known value, which the three GetColor calls must leave in place although
    // each binds an entry of its own.
    ConfigEntry* last = Keep(config->Bind("Marker", 1, "Sect"));
    fake_aml::Reset(false);

    Seed("Sect", "Present", "0 128 255");
    EXPECT_EQ(Packed(config->GetColor("Present", kOrange, "Sect")), Packed(rgba_t{0, 128, 255, 255}));
    EXPECT_EQ(Packed(config->GetColor("Missing", rgba_t{1, 2, 3, 4}, "Sect")), Packed(rgba_t{1, 2, 3, 4}));
    // Makes the third call save where the first, with the same present key, did not: the temporary
    // binding follows the same rule as Bind and saves only when the flag is up or the key was
    // missing.
    config->bChanged = true;
    EXPECT_EQ(Packed(config->GetColor("Present", kOrange, "Sect")), Packed(rgba_t{0, 128, 255, 255}));

    EXPECT_THAT(fake_aml::CallLog(),
        ElementsAre("Read Sect/Present", "Write Sect/Present=0 128 255", "Read Sect/Missing",
            "Write Sect/Missing=1 2 3 4", "Save test.mod", "Read Sect/Present",
            "Write Sect/Present=0 128 255", "Save test.mod"));
    EXPECT_EQ(Config::pLastEntry, last);
    EXPECT_FALSE(config->bChanged);
}

} // namespace
