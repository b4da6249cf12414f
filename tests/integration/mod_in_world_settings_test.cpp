// The mod's settings file and log in the desktop world: what a first start writes and saves, what
// a later start reads back, keeps and binds, and the log's first lines.
#include <GLES3/gl3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "first_run_settings.h"
#include "ini_store.h"
#include "log_lines.h"
#include "mod_in_world_support.h"
#include "modframe/aml.h"
#include "settings/config.h"

namespace {

using namespace world_test;

IniDocument FirstRunDocument()
{
    IniDocument document;
    for (const FirstRunSetting& setting : kFirstRunSettings)
        SetIniValue(document, setting.section, setting.key, setting.firstRunText);
    return document;
}

// "[Section] key=value" for every entry, in file order.
std::vector<std::string> Entries(const IniDocument& document)
{
    std::vector<std::string> entries;
    for (const IniSection& section : document.sections) {
        for (const IniKey& key : section.keys)
            entries.push_back("[" + section.name + "] " + key.name + "=" + key.value);
    }
    return entries;
}

std::vector<std::string> SectionNames(const IniDocument& document)
{
    std::vector<std::string> names;
    for (const IniSection& section : document.sections) names.push_back(section.name);
    return names;
}

// Index of the first lookup of `name` in the events; -1 when there is none.
int LookupAt(const std::vector<Event>& events, const std::string& name)
{
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == AmlStandInFindSymbol && events[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int SavesBetween(const std::vector<Event>& events, int after, int before)
{
    int saves = 0;
    for (int i = after + 1; i < before; ++i) saves += events[i].kind == AmlStandInSaveStore ? 1 : 0;
    return saves;
}

// The entry of the last binding, through the mod's exported Config::pLastEntry.
const ConfigEntry* LastEntry()
{
    auto* loader = static_cast<AMLInterface*>(GetInterface("AMLInterface"));
    void* mod = loader->OpenLibraryHandle("libLumenvista.so");
    const auto* last =
        mod != nullptr ? static_cast<ConfigEntry* const*>(dlsym(mod, "_ZN6Config10pLastEntryE")) : nullptr;
    return last != nullptr ? *last : nullptr;
}

class ModInWorldSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ProcessIsFresh()) << "each test needs a process of its own: run it alone (ctest does)";
    }
    World world;
};

TEST_F(ModInWorldSettings, FirstStartWritesEverySettingInBindingOrderSavingOncePerBinding)
{
    ASSERT_TRUE(world.Load(LV_GAME_STANDIN));
    const std::string text = test::ReadFile(world.ConfigPath());
    const IniDocument written = ParseIni(text);
    const IniDocument expected = FirstRunDocument();
    EXPECT_EQ(SectionNames(written),
        (std::vector<std::string>{
            "Bloom", "ColorCorrection", "Fxaa", "DOF", "Vignette", "Emboss", "Misc", "Sharpen", "Menu"}));
    EXPECT_EQ(Entries(written), Entries(expected));
    // Byte for byte what the loader writes of those entries: the later starts begin from it.
    EXPECT_EQ(text, SerialiseIni(expected));

    const std::vector<Event> events = Events();
    EXPECT_EQ(CountOf(events, AmlStandInSaveStore), 44);
    for (const Event& event : events) {
        if (event.kind != AmlStandInSaveStore) continue;
        EXPECT_EQ(event.name, "morvek.Lumenvista");
    }
    // Each save right after its binding: the renderer's 37 before its lookups, Misc/SpeedFX after
    // the speed blur's, the menu's six after the menu's.
    const int renderer = LookupAt(events, "RsGlobal");
    const int speedBlurLast = LookupAt(events, "_ZN12CPostEffects14m_SpeedFXAlphaE");
    const int menuFirst = LookupAt(events, "_ZN5CFont8SetScaleEf");
    const int menuLast = LookupAt(events, "_ZN6CWorld7PlayersE");
    const int menuHook = LookupAt(events, "_Z13Render2dStuffv");
    ASSERT_TRUE(renderer > 0 && speedBlurLast > renderer && menuFirst > speedBlurLast &&
        menuLast > menuFirst && menuHook > menuLast);
    EXPECT_EQ(SavesBetween(events, -1, renderer), 37);
    EXPECT_EQ(SavesBetween(events, speedBlurLast, menuFirst), 1);
    EXPECT_EQ(SavesBetween(events, menuLast, menuHook), 6);
}

TEST_F(ModInWorldSettings, SecondStartReadsTheFileBackAndSavesNothing)
{
    const std::string firstRun = SerialiseIni(FirstRunDocument());
    test::WriteFile(world.ConfigPath(), firstRun);
    ASSERT_TRUE(world.Load(LV_GAME_STANDIN));
    EXPECT_EQ(CountOf(Events(), AmlStandInSaveStore), 0);
    EXPECT_EQ(test::ReadFile(world.ConfigPath()), firstRun);
    const ConfigEntry* last = LastEntry();
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->szSection, "Menu");
    EXPECT_STREQ(last->szKey, "Widget_ExitMenu");
    EXPECT_EQ(last->nValue, 55);
}

TEST_F(ModInWorldSettings, HandEditsAreBoundAndUnknownKeysSurviveTheSave)
{
    // By hand: a changed value, a deleted key, a key and a section the mod does not know.
    IniDocument edited;
    for (const FirstRunSetting& setting : kFirstRunSettings) {
        const std::string key = setting.key;
        if (std::string(setting.section) == "Bloom" && key == "Power") continue;
        SetIniValue(edited, setting.section, key, key == "Widget_ExitMenu" ? "99" : setting.firstRunText);
        if (std::string(setting.section) == "Bloom" && key == "Enable")
            SetIniValue(edited, "Bloom", "MyNote", "kept");
    }
    SetIniValue(edited, "Notes", "Seen", "yes");
    test::WriteFile(world.ConfigPath(), SerialiseIni(edited));

    ASSERT_TRUE(world.Load(LV_GAME_STANDIN));
    const ConfigEntry* last = LastEntry();
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->szKey, "Widget_ExitMenu");
    EXPECT_EQ(last->nValue, 99);
    // The deleted key is written back and saved, with everything else the file held.
    EXPECT_EQ(CountOf(Events(), AmlStandInSaveStore), 1);
    IniDocument expected = edited;
    SetIniValue(expected, "Bloom", "Power", "1.000000");
    EXPECT_EQ(Entries(ParseIni(test::ReadFile(world.ConfigPath()))), Entries(expected));
}

TEST_F(ModInWorldSettings, FirstStartLogBeginsWithTheTitleAndShowsTheDriver)
{
    ASSERT_TRUE(world.Load(LV_GAME_STANDIN));
    // Single-thread mode: the game's GL context is current on this thread, to ask the driver too.
    const GameStandInOptions options{48, 32, false, false};
    ASSERT_TRUE(world.game.Start(&options));
    world.game.RunFrames(2);
    const auto* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(versionText, nullptr);
    const std::string version = versionText; // the driver's text goes with its context
    GLfloat maxAnisotropy = 0.0f;
    glGetFloatv(0x84FF, &maxAnisotropy); // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
    const std::string anisotropyLine =
        testlog::Line(logtext::MaxAnisotropy, static_cast<double>(maxAnisotropy));
    world.game.Shutdown();

    const std::string logText = world.LogText();
    const std::string title = testlog::Title();
    ASSERT_EQ(logText.substr(0, title.size()), title) << logText;
    const std::string rest = logText.substr(title.size());
    EXPECT_TRUE(Contains(rest, testlog::Line(logtext::GlesVersion, version.c_str()))) << logText;
    EXPECT_TRUE(Contains(rest, anisotropyLine)) << logText;
}

} // namespace
