// Bad input and faults around the real libLumenvista.so in the desktop world, one row per case:
// broken settings files, huge blur pass counts, broken, missing or unusable shader files, over-long
// and unwritable folders, a game build without a symbol, of another build or of a smaller image, a
// shader that fails to compile, no back target.
// Every row runs in a process of its own (this program, started again with --row): frames run,
// the process exits normally after GameStandInShutdown, the log says what happened, the menu still
// opens (and the colour correction still brightens the frame where the effects can run), and the
// settings file keeps every key, unchanged unless the row is about the file itself.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ini_store.h"
#include "log_lines.h"
#include "mod_in_world_support.h"

namespace {

namespace fs = std::filesystem;
using world_test::Contains;

// Each test lays out a temporary folder, starts this same program on it and judges the run by what
// it leaves behind: exit code, facts file, log and settings file. The two processes share only the
// command line and that folder. The child finds its game build and back target choice by the row's
// index in the table, while file faults are already in the folder when it starts. The main
// function therefore decides first whether it is a child or the test runner.
constexpr char kRowOption[] = "--row";
constexpr char kExitOption[] = "--exit-without-shutdown";
constexpr int kWidth = 160, kHeight = 120;
// These must equal the Widget_Add, Widget_Up, Widget_Menu and Widget_ExitMenu values in the base
// settings below; otherwise the presses in RunRow miss the menu.
constexpr int kAdd = 62, kUp = 53, kMenu = 70, kExitMenu = 55;

// Every key with the text a first run writes, but for the colour correction's brightness, raised so
// that switching it on from the menu shows, and the speed blur and FXAA, on.
const char* const kBaseSettings[][3] = {{"Bloom", "Enable", "0"}, {"Bloom", "Darkness", "0.600000"},
    {"Bloom", "DarknessNightAdd", "0.500000"}, {"Bloom", "Chroma", "1.000000"},
    {"Bloom", "Power", "1.000000"}, {"Bloom", "BlurRadius", "1.000000"}, {"Bloom", "BlurPasses", "2"},
    {"Bloom", "Debug", "0"}, {"ColorCorrection", "Enable", "0"},
    {"ColorCorrection", "Brightness", "0.500000"}, {"ColorCorrection", "Saturation", "1.000000"},
    {"ColorCorrection", "Contrast", "1.000000"}, {"ColorCorrection", "Gamma", "1.000000"},
    {"ColorCorrection", "Hue", "0"}, {"Fxaa", "Enable", "1"}, {"Fxaa", "MulReduce", "8.000000"},
    {"Fxaa", "MinReduce", "128.000000"}, {"Fxaa", "MaxSpan", "8.000000"}, {"DOF", "Enable", "0"},
    {"DOF", "BlurPasses", "2"}, {"DOF", "Near", "0.050000"}, {"DOF", "Far", "1.000000"},
    {"DOF", "focusDistance", "0.300000"}, {"DOF", "OnlyOnCutscene", "0"}, {"Vignette", "Enable", "0"},
    {"Vignette", "Power", "0.500000"}, {"Vignette", "Aspect", "1.000000"}, {"Emboss", "Enable", "0"},
    {"Emboss", "Power", "0.150000"}, {"Emboss", "Offset", "1.000000"}, {"Emboss", "Angle", "90.000000"},
    {"Misc", "Trails", "0"}, {"Misc", "TrailsIntensity", "0.300000"}, {"Misc", "Anisotropy", "4"},
    {"Misc", "FastPath", "0"}, {"Sharpen", "Enable", "0"}, {"Sharpen", "Strength", "0.500000"},
    {"Misc", "Stats", "0"}, {"Misc", "SpeedFX", "1"}, {"Menu", "Widget_Add", "62"},
    {"Menu", "Widget_Minus", "63"}, {"Menu", "Widget_Up", "53"}, {"Menu", "Widget_Down", "52"},
    {"Menu", "Widget_Menu", "70"}, {"Menu", "Widget_ExitMenu", "55"}};

// The base file with some values replaced and extra lines at the end of their section.
std::string SettingsText(const std::vector<std::vector<std::string>>& replaced = {},
    const std::vector<std::vector<std::string>>& extraLines = {})
{
    // The section name starts empty, so the first setting differs from it and opens the first
    // header.
    std::string text, section;
    for (const auto& setting : kBaseSettings) {
        if (section != setting[0]) {
            // A new section is about to start, so the extra lines of the one just finished go in
            // before its header. For example, "MaxSpan=2.000000" for Fxaa lands after the regular
            // MaxSpan=8.000000 line and before [DOF], which makes it a later duplicate.
            for (const auto& extra : extraLines) {
                if (extra[0] == section) text += extra[1] + "\n";
            }
            section = setting[0];
            text += "[" + section + "]\n";
        }
        std::string value = setting[2];
        // There is no early exit, so the last matching replacement wins. A replacement whose
        // section and key are not in the base table is dropped silently, so a misspelt key would
        // leave the row testing the plain file.
        for (const auto& r : replaced) {
            if (r[0] == setting[0] && r[1] == setting[1]) value = r[2];
        }
        text += std::string(setting[1]) + "=" + value + "\n";
    }
    // No header follows the last section to trigger the flush in the loop, so its extra lines,
    // such as the second Widget_Menu=70, are added here.
    for (const auto& extra : extraLines) {
        if (extra[0] == section) text += extra[1] + "\n";
    }
    return text;
}

// --- one row's run, in its own process -----------------------------------------------------------

enum class Game { Normal, Missing, OtherBuild, SmallImage };

const char* GamePath(Game game)
{
    return game == Game::Missing   ? LV_GAME_STANDIN_MISSING
        : game == Game::OtherBuild ? LV_GAME_STANDIN_OTHERBUILD
        : game == Game::SmallImage ? LV_GAME_STANDIN_SMALLIMAGE
                                   : LV_GAME_STANDIN;
}

// The cast is unchecked: Fn has to match the exported function's real signature. RunRow tests the
// results for null before it calls any of them.
template <class Fn> Fn Entry(const world_test::GameControl& game, const char* name)
{
    return reinterpret_cast<Fn>(game.Symbol(name));
}

// Averages the weighted first three bytes of each four-byte pixel, giving 0 to 255. A pixel of
// 200, 100, 50 counts 59.8 + 58.7 + 5.7 = 124.2. Without a frame the result is -1, which no real
// picture can give.
double MeanLuma(const world_test::GameControl& game)
{
    int width = 0, height = 0;
    const uint8_t* pixels = game.LastFrame(&width, &height);
    if (pixels == nullptr) return -1.0;
    double sum = 0.0;
    for (int i = 0; i < width * height; ++i)
        sum += 0.299 * pixels[i * 4] + 0.587 * pixels[i * 4 + 1] + 0.114 * pixels[i * 4 + 2];
    return sum / (width * height);
}

// Loads the world laid out in `folder` (paths in "paths.txt": data, log, config folders), runs
// frames, opens the menu, switches the colour correction on from it and closes it. Writes
// "facts.txt": whether the menu drew its title, and the mean luma before and after the switch.
// Without `shutDown` the process then ends with the game still running, as a phone ends a game.
// Frames of `oddSizes` (width, height) run first, one each, then the screen's own size again.
int RunRow(const std::string& folder, Game gameBuild, bool nullBackTarget,
    const std::vector<std::pair<int, int>>& oddSizes = {}, bool shutDown = true)
{
    std::ifstream paths(folder + "paths.txt");
    std::string data, log, config;
    std::getline(paths, data);
    std::getline(paths, log);
    std::getline(paths, config);
    const std::string mods = folder + "mods";
    const AmlStandInOptions load{
        GamePath(gameBuild), mods.c_str(), data.c_str(), log.c_str(), config.c_str()};
    AmlStandInLoad(&load); // what it reports is the loader's business; the game must still run
    world_test::GameControl game;
    if (!game.Bind(GamePath(gameBuild))) return 3;
    const auto setHeld = Entry<void (*)(const int*, int)>(game, "GameStandInSetHeldWidgets");
    const auto setFrameTime = Entry<void (*)(uint32_t)>(game, "GameStandInSetFrameTime");
    const auto setVehicle = Entry<void (*)(bool, int)>(game, "GameStandInSetVehicle");
    const auto setSpeed = Entry<void (*)(float)>(game, "GameStandInSetPlayerSpeed");
    const auto callCount = Entry<int (*)()>(game, "GameStandInCallCount");
    const auto callAt = Entry<const GameStandInCall* (*)(int)>(game, "GameStandInCallAt");
    const auto setScreenSize = Entry<void (*)(int, int)>(game, "GameStandInSetScreenSize");
    if (!setHeld || !setFrameTime || !setVehicle || !setSpeed || !callCount || !callAt || !setScreenSize)
        return 4;

    setVehicle(true, 0);
    setSpeed(1.5f);
    const GameStandInOptions options{kWidth, kHeight, true, false};
    if (!game.Start(&options)) return 5;
    if (nullBackTarget) *static_cast<void**>(game.Symbol("backTarget")) = nullptr;
    setFrameTime(200); // every frame may act in the menu
    const auto step = [&](std::vector<int> held, int frames = 1) {
        setHeld(held.data(), static_cast<int>(held.size()));
        game.RunFrames(frames);
    };
    step({}, 3);
    for (const auto& [width, height] : oddSizes) {
        setScreenSize(width, height);
        step({});
    }
    setScreenSize(kWidth, kHeight);
    step({}, oddSizes.empty() ? 0 : 2);
    const double before = MeanLuma(game);
    step({kMenu});
    bool menuDrawn = false;
    for (int i = 0; i < callCount(); ++i) menuDrawn |= strcmp(callAt(i)->text, "Lumenvista") == 0;
    step({kUp});  // row 2, "ColorCorrection"
    step({kAdd}); // its page, on the header
    step({kUp});  // "Enable"
    step({kAdd});
    step({kExitMenu});
    step({}, 3);
    const double after = MeanLuma(game);
    setHeld(nullptr, 0);
    std::ofstream(folder + "facts.txt")
        << "menu " << (menuDrawn ? 1 : 0) << "\nbefore " << before << "\nafter " << after << "\n";
    if (shutDown) game.Shutdown();
    return 0;
}

// --- the table -----------------------------------------------------------------------------------

struct Layout {
    // Every path ends in a slash, because file names are appended to it directly. An edit may
    // point a member elsewhere, and the child then uses the new place.
    std::string data, log, config;
};

struct Row {
    const char* name;
    std::string settings;                                         // the settings file as stored
    bool aboutTheFile;                                            // the mod may rewrite the file
    std::function<void(const std::string& folder, Layout&)> edit; // the fault, on the laid-out world
    std::string logLine; // a line the log holds; empty when the row leaves no log
    bool effectsRun;     // the colour correction can still brighten the frame
    Game game = Game::Normal;
    bool nullBackTarget = false;
    std::vector<std::pair<int, int>> oddSizes = {}; // frames of these screen sizes first
    std::string absentText = {};                    // a text the log must not hold
};

// Works on the run's own copy of the shader. The old file is removed first because copying carries
// permissions over: a read-only shader would give a copy that cannot be opened for writing, while
// a new file can be created.
void EditShader(const Layout& layout, const char* file, const std::function<void(std::string&)>& change)
{
    const std::string path = layout.data + "shaders/" + file;
    std::string text = test::ReadFile(path);
    change(text);
    fs::remove(path);
    test::WriteFile(path, text);
}

const std::vector<Row>& Rows()
{
    const auto none = [](const std::string&, Layout&) {};
    const std::string longValue = "0.6" + std::string(1500, '0');
    const std::string longComment = ";" + std::string(2000, 'x');
    static const std::vector<Row> rows = {
        {"SettingsGarbage",
            SettingsText({{"Bloom", "Power", "abc"}, {"Fxaa", "MaxSpan", "8.0xyz"},
                             {"Misc", "Anisotropy", "four"}, {"Emboss", "Enable", "yes"}},
                {{"Misc", "this line has no equals sign"}, {"Misc", "=5"}}),
            true, none, testlog::Start(logtext::GlesVersion), true},
        {"SettingsHuge",
            SettingsText({{"Fxaa", "MaxSpan", "1e38"}, {"Fxaa", "MinReduce", "1e300"},
                {"Misc", "Anisotropy", "99999999999"},
                {"Emboss", "Angle", "340282346638528859811704183484516925440"}}),
            true, none, testlog::Start(logtext::GlesVersion), true},
        {"SettingsNegative",
            SettingsText({{"Fxaa", "MulReduce", "-8"}, {"Misc", "Anisotropy", "-4"},
                {"DOF", "BlurPasses", "-2"}, {"Emboss", "Power", "-1e30"}}),
            true, none, testlog::Start(logtext::GlesVersion), true},
        {"BlurPassesAtTheIntegerLimit",
            SettingsText({{"Bloom", "Enable", "1"}, {"Bloom", "BlurPasses", "2147483647"},
                {"DOF", "Enable", "1"}, {"DOF", "BlurPasses", "99999999999"}}),
            false, none,
            testlog::Line(logtext::SettingOutOfBounds, "DOF", "BlurPasses", "99999999999", 10, 0, 10) +
                testlog::Line(logtext::SettingOutOfBounds, "Bloom", "BlurPasses", "2147483647", 10, 0, 10),
            true},
        {"SettingsNaN",
            SettingsText({{"Fxaa", "MaxSpan", "nan"}, {"Fxaa", "MulReduce", "inf"},
                {"Fxaa", "MinReduce", "-nan"}, {"Vignette", "Power", "NaN"}}),
            true, none, testlog::Start(logtext::GlesVersion), true},
        {"SettingsEmpty",
            SettingsText({{"Fxaa", "MaxSpan", ""}, {"Misc", "Anisotropy", ""}, {"Bloom", "Enable", ""}}),
            true, none, testlog::Start(logtext::GlesVersion), true},
        {"SettingsDuplicateKeys",
            SettingsText({},
                {{"Fxaa", "MaxSpan=2.000000"}, {"Fxaa", "Enable=0"}, {"Fxaa", "Enable=1"},
                    {"Menu", "Widget_Menu=70"}}),
            true, none, testlog::Start(logtext::GlesVersion), true},
        {"SettingsVeryLongLines",
            SettingsText({{"Bloom", "Darkness", longValue}},
                {{"Misc", longComment}, {"Misc", "Unknown" + std::string(1200, 'k') + "=1"}}),
            true, none, testlog::Start(logtext::GlesVersion), true},
        {"ShaderFileMissing", SettingsText(), false,
            [](const std::string&, Layout& l) { fs::remove(l.data + "shaders/fxaa.glsl"); },
            testlog::Line(logtext::ShaderFileNotOpened, "fxaa.glsl"), true},
        {"AllShaderFilesMissing", SettingsText(), false,
            [](const std::string&, Layout& l) { fs::remove_all(l.data + "shaders"); },
            testlog::Line(logtext::ShaderFileNotOpened, "colorCorrection.glsl"), false},
        {"ShaderFileEmpty", SettingsText(), false,
            [](const std::string&, Layout& l) {
                EditShader(l, "fxaa.glsl", [](std::string& t) { t.clear(); });
            },
            testlog::Line(logtext::ShaderTagMissing, "VERTEX_START", "vertex", "fxaa.glsl"), true},
        {"ShaderFileWithoutTags", SettingsText(), false,
            [](const std::string&, Layout& l) {
                EditShader(l, "fxaa.glsl", [](std::string& t) {
                    for (const char* tag : {"VERTEX_START", "VERTEX_END", "FRAGMENT_START", "FRAGMENT_END"}) {
                        for (size_t at = t.find(tag); at != std::string::npos; at = t.find(tag))
                            t.erase(at, strlen(tag));
                    }
                });
            },
            testlog::Line(logtext::ShaderTagMissing, "VERTEX_START", "vertex", "fxaa.glsl"), true},
        {"ShaderFileWithNul", SettingsText(), false,
            [](const std::string&, Layout& l) {
                EditShader(
                    l, "fxaa.glsl", [](std::string& t) { t.insert(t.find("FRAGMENT_START"), 1, '\0'); });
            },
            testlog::Line(logtext::ShaderTagMissing, "FRAGMENT_START", "fragment", "fxaa.glsl"), true},
        {"ShaderFileOf20Megabytes", SettingsText(), false,
            [](const std::string&, Layout& l) {
                EditShader(l, "fxaa.glsl", [](std::string& t) { t += std::string(20u << 20, 'z'); });
            },
            testlog::Line(logtext::ShaderFileNotOpened, "fxaa.glsl"), true},
        {"ShaderFileIsADirectory", SettingsText(), false,
            [](const std::string&, Layout& l) {
                fs::remove(l.data + "shaders/fxaa.glsl");
                fs::create_directory(l.data + "shaders/fxaa.glsl");
            },
            testlog::Line(logtext::ShaderFileNotOpened, "fxaa.glsl"), true},
        {"ShaderFileIsADevice", SettingsText(), false,
            [](const std::string&, Layout& l) {
                fs::remove(l.data + "shaders/fxaa.glsl");
                fs::create_symlink("/dev/zero", l.data + "shaders/fxaa.glsl");
            },
            testlog::Line(logtext::ShaderFileNotOpened, "fxaa.glsl"), true},
        {"ShaderFileIsAFifo", SettingsText(), false,
            [](const std::string&, Layout& l) {
                fs::remove(l.data + "shaders/fxaa.glsl");
                mkfifo((l.data + "shaders/fxaa.glsl").c_str(), 0600);
            },
            testlog::Line(logtext::ShaderFileNotOpened, "fxaa.glsl"), true},
        {"ShaderThatFailsToCompile", SettingsText(), false,
            [](const std::string&, Layout& l) {
                EditShader(l, "fxaa.glsl",
                    [](std::string& t) { t.insert(t.find("FRAGMENT_START\n") + 15, "this is not GLSL;\n"); });
            },
            testlog::Line(logtext::CompileFailed), true},
        {"DataFolderPathOver255Characters", SettingsText(), false,
            [](const std::string& folder, Layout& l) {
                const std::string deep = folder + std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
                fs::create_directories(deep);
                fs::rename(l.data, deep + "data");
                l.data = deep + "data/";
            },
            testlog::Line(logtext::ShaderFileNotOpened, "colorCorrection.glsl"), false},
        {"LogFolderThatCannotBeWritten", SettingsText(), false,
            [](const std::string& folder, Layout& l) {
                test::WriteFile(folder + "plainfile", "a file, not a folder\n");
                l.log = folder + "plainfile/log/";
            },
            "", true},
        {"HostSymbolMissing", SettingsText(), false, none,
            testlog::Line(logtext::HostSymbolNotFound, "_Z18GetDayNightBalancev"), true, Game::Missing},
        {"GameOfAnotherBuild", SettingsText(), false, none, testlog::Start(logtext::OtherHostBuild), false,
            Game::OtherBuild},
        {"SpeedBlurOnAnotherBuild", SettingsText(), false, none, testlog::Line(logtext::SpeedBlurOtherBuild),
            false, Game::OtherBuild},
        {"GameWithAnImageSmallerThanTheOffsets", SettingsText(), false, none,
            testlog::Line(
                logtext::OtherHostBuild, "the frame's call at 0x1BC5DA lies outside the host library"),
            false, Game::SmallImage},
        {"BackTargetNull", SettingsText(), false, none, testlog::Start(logtext::GlesVersion), true,
            Game::Normal, true},
        // One frame of no size and one wider than any texture leave the fast path in.
        {"FastPathFramesOfNoSizeAndOfAnUndrawableWidth",
            SettingsText({{"Misc", "FastPath", "1"}, {"Vignette", "Enable", "1"}}), false, none,
            testlog::Start(logtext::GlesVersion), true, Game::Normal, false, {{0, 0}, {17000, 64}},
            "Fast path left out"},
        // The fast path's per-pixel program, assembled once colour correction joins the vignette,
        // does not compile: the effects run as designed.
        {"FastPathPerPixelProgramThatFailsToCompile",
            SettingsText({{"Misc", "FastPath", "1"}, {"Vignette", "Enable", "1"}}), false,
            [](const std::string&, Layout& l) {
                EditShader(l, "combined.glsl", [](std::string& t) {
                    const size_t main = t.rfind("void main()");
                    t.insert(t.find('{', main) + 1, " this is not GLSL;");
                });
            },
            testlog::Line(logtext::FastPathProgramMissing, "combined.glsl"), true},
        // Bloom's first step on the fast path, the darkening file's variant of squares, does not
        // compile (the file as designed still does): the effects run as designed.
        {"FastPathBloomLayerThatFailsToCompile",
            SettingsText({{"Misc", "FastPath", "1"}, {"Bloom", "Enable", "1"}}), false,
            [](const std::string&, Layout& l) {
                EditShader(l, "bloom_darken.glsl", [](std::string& t) {
                    const size_t variant = t.find("#ifdef BLOCK");
                    t.insert(t.find('\n', variant) + 1, "this is not GLSL;\n");
                });
            },
            testlog::Line(logtext::FastPathProgramMissing, "bloom_darken.glsl"), true},
    };
    return rows;
}

// The parameter is the row's index rather than the row, because the index can be handed to the
// child on its command line.
class Faults : public ::testing::TestWithParam<size_t> { };

// Lays out the world of one run in `folder`: the mod, the shader pack, the settings file as given,
// then the fault's edit.
Layout LayOut(const test::Folder& folder, const std::string& settings,
    const std::function<void(const std::string& folder, Layout&)>& edit)
{
    Layout layout{folder / "data/", folder / "log/", folder / "config/"};
    fs::create_directories(folder / "mods");
    fs::create_symlink(LV_MOD, folder / "mods/libLumenvista.so");
    fs::create_directories(layout.data + "shaders");
    for (const auto& entry : fs::directory_iterator(LV_SHADERS)) {
        // The shaders are copied, not linked like the mod, so an edit that changes or deletes one
        // leaves the source pack as it was for the other rows.
        if (entry.path().extension() == ".glsl")
            fs::copy_file(entry.path(), layout.data + "shaders/" + entry.path().filename().string());
    }
    fs::create_directories(layout.log);
    fs::create_directories(layout.config);
    test::WriteFile(layout.config + world_test::kConfigName, settings);
    // The edit needs the complete world to damage, and it may change the layout, so it runs after
    // all folders and files exist and before the paths are written for the child.
    edit(folder.path(), layout);
    test::WriteFile(folder / "paths.txt", layout.data + "\n" + layout.log + "\n" + layout.config + "\n");
    return layout;
}

TEST_P(Faults, TheGameRunsOnAndTheModSaysWhatHappened)
{
    const Row& row = Rows()[GetParam()];
    const test::Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const Layout layout = LayOut(folder, row.settings, row.edit);
    const std::string iniPath = layout.config + world_test::kConfigName;

    const test::ProgramResult run = test::Run(
        {fs::read_symlink("/proc/self/exe").string(), kRowOption, std::to_string(GetParam()), folder.path()},
        folder);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    std::istringstream facts(test::ReadFile(folder / "facts.txt"));
    std::string word;
    int menu = 0;
    double before = -1.0, after = -1.0;
    facts >> word >> menu >> word >> before >> word >> after;
    const std::string log = test::ReadFile(layout.log + world_test::kLogName);
    printf("%s: menu %s; mean luma %.1f, %.1f after switching the colour correction on\n", row.name,
        menu != 0 ? "drawn" : "NOT drawn", before, after);
    EXPECT_EQ(menu, 1) << log;
    if (row.effectsRun) {
        EXPECT_GT(after, before + 20.0) << log;
    } else {
        EXPECT_NEAR(after, before, 1.0) << log;
    }
    if (!row.absentText.empty()) {
        EXPECT_FALSE(Contains(log, row.absentText)) << log;
    }
    if (!row.logLine.empty()) {
        EXPECT_TRUE(Contains(log, row.logLine)) << row.logLine << "\n--- log:\n" << log;
    } else {
        EXPECT_FALSE(fs::exists(layout.log + world_test::kLogName));
    }

    IniDocument document;
    std::string error;
    ASSERT_TRUE(LoadIniFile(iniPath, document, error)) << error;
    for (const auto& setting : kBaseSettings)
        EXPECT_NE(FindIniValue(document, setting[0], setting[1]), nullptr) << setting[0] << "/" << setting[1];
    if (!row.aboutTheFile) {
        EXPECT_EQ(test::ReadFile(iniPath), row.settings);
    }
}

// The range excludes its end, so the indices run from 0 to the last row, and a row added to the
// table becomes a test without further changes.
INSTANTIATE_TEST_SUITE_P(Table, Faults, ::testing::Range<size_t>(0, Rows().size()),
    [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Rows()[info.param].name); });

// A phone ends a game's process rather than shutting the game down: the process exits while the
// render thread still runs, and neither the world nor the mod holds it up.
TEST(GameEnded, TheProcessExitsWithTheRenderThreadRunning)
{
    const test::Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const Layout layout = LayOut(folder, SettingsText(), [](const std::string&, Layout&) {});
    const test::ProgramResult run =
        test::Run({fs::read_symlink("/proc/self/exe").string(), kExitOption, folder.path()}, folder);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(test::ReadFile(folder / "facts.txt"), "menu 1\n"));
    const std::string log = test::ReadFile(layout.log + world_test::kLogName);
    ASSERT_TRUE(Contains(log, testlog::Start(logtext::GlesVersion))) << log;
    EXPECT_EQ(log.back(), '\n') << log;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], kExitOption) == 0)
        return RunRow(argv[2], Game::Normal, false, {}, false);
    if (argc == 4 && strcmp(argv[1], kRowOption) == 0) {
        const Row& row = Rows()[strtoul(argv[2], nullptr, 10)];
        return RunRow(argv[3], row.game, row.nullBackTarget, row.oddSizes);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
