// lumenvista-preview as a modder runs it: its session script and --save list, the demo run, bad
// input, the user's settings file, the statistics table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "options.h"
#include "session_script.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// ---- The session script and the --save list ----

TEST(SessionScript, AMalformedLineNamesItsNumberAndTheProblem)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"at 10 hold menu", "line 1: no ':'"},
        {"# a comment\n\nat x: hold menu", "line 3: 'at x' is not 'at' and a frame number"},
        {"at 1: hold menu\n70-10: hold add", "line 2: the range 70-10 ends before it starts"},
        {"5: hold menu", "line 1: '5' names no frames"},
        {"at 5: jump", "line 1: unknown command 'jump'"},
        {"at 5:   # nothing", "line 1: no command after ':'"},
        {"at 5: hold", "line 1: hold needs a widget"},
        {"at 5: release up sideways", "line 1: unknown widget 'sideways'"},
        {"at 5: speed fast", "line 1: speed needs one number"},
        {"at 5: daynight", "line 1: daynight needs one number"},
        {"at 5: camera 1.5", "line 1: camera needs one whole number"},
        {"at 5: cutscene maybe", "line 1: cutscene takes on, off"},
        {"at 5: vehicle -2", "line 1: vehicle needs a vehicle kind"},
    };
    for (const auto& c : cases) {
        SessionScript script;
        std::string error;
        EXPECT_FALSE(ParseSessionScript(c.text, script, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(SessionScript, StateComesFromFrameCommandsThenTheRangesAroundTheFrame)
{
    const char* text = R"(# from a frame on, in frame order; ranges over them
at 10: hold menu
10-20: hold add
at 15: release menu     # comment after a command
at 0: daynight 0.8
20-40: cutscene
at 30: speed 1.5
at 30: vehicle 0
at 50: release all
at 8: hold 7
45-60: hold 99
at 50: camera 2
at 70: hold up
at 70: release up
at 80: release up
at 75: hold up
)";
    SessionScript script;
    std::string error;
    ASSERT_TRUE(ParseSessionScript(text, script, error)) << error;
    const WidgetIds ids = {{"menu", 70}, {"add", 62}, {"up", 53}};
    const struct {
        int frame;
        std::vector<int> held;
        bool cutscene;
        float speed;
        int vehicle, camera;
    } cases[] = {
        {0, {}, false, 0.0f, -1, 0},
        {9, {7}, false, 0.0f, -1, 0},
        {10, {7, 62, 70}, false, 0.0f, -1, 0},
        {15, {7, 62}, false, 0.0f, -1, 0},
        {20, {7, 62}, true, 0.0f, -1, 0},
        {21, {7}, true, 0.0f, -1, 0},
        {30, {7}, true, 1.5f, 0, 0},
        {41, {7}, false, 1.5f, 0, 0},
        {50, {99}, false, 1.5f, 0, 2},
        {61, {}, false, 1.5f, 0, 2},
        {70, {}, false, 1.5f, 0, 2},   // hold then release in one frame: line order
        {76, {53}, false, 1.5f, 0, 2}, // frame order, whatever the lines' order
        {80, {}, false, 1.5f, 0, 2},
    };
    for (const auto& c : cases) {
        const SessionState state = StateAt(script, ids, c.frame);
        EXPECT_EQ(state.held, c.held) << "frame " << c.frame;
        EXPECT_EQ(state.cutscene, c.cutscene) << "frame " << c.frame;
        EXPECT_EQ(state.speed, c.speed) << "frame " << c.frame;
        EXPECT_EQ(state.vehicle, c.vehicle) << "frame " << c.frame;
        EXPECT_EQ(state.camera, c.camera) << "frame " << c.frame;
        EXPECT_FLOAT_EQ(state.dayNight, 0.8f) << "frame " << c.frame;
    }
}

TEST(SaveList, NamesFramesRangesStepsAndTheLast)
{
    const struct {
        const char* list;
        int frames;
        std::set<int> saved;
    } cases[] = {
        {"0-last:30,last", 90, {0, 30, 60, 89}},
        {"5,7-9", 10, {5, 7, 8, 9}},
        {"all", 3, {0, 1, 2}},
        {"none", 5, {}},
        {"8-20,40", 10, {8, 9}},
        {"last", 1, {0}},
    };
    for (const auto& c : cases) {
        std::set<int> saved;
        std::string error;
        EXPECT_TRUE(ParseSaveList(c.list, c.frames, saved, error)) << c.list << ": " << error;
        EXPECT_EQ(saved, c.saved) << c.list;
    }
    for (const char* list : {"x", "3-", "-3", "1-5:0", "1,,2"}) {
        std::set<int> saved;
        std::string error;
        EXPECT_FALSE(ParseSaveList(list, 10, saved, error)) << list;
        EXPECT_NE(error.find(list), std::string::npos) << error;
    }
}

// ---- The tool itself ----

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // Mean of the three channels over a rectangle, 0 to 255.
    double Mean(int x0, int y0, int w, int h) const
    {
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                for (int c = 0; c < 3; ++c) sum += rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
            }
        }
        return sum / (3.0 * w * h);
    }
};

Picture ReadPng(const std::string& path)
{
    Picture picture;
    int channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3), stbi_image_free);
    if (pixels != nullptr)
        picture.rgb.assign(pixels.get(), pixels.get() + picture.width * picture.height * 3);
    return picture;
}

void WriteGreyPng(const std::string& path, int width, int height)
{
    const std::vector<unsigned char> grey(static_cast<size_t>(width) * height, 128);
    stbi_write_png(path.c_str(), width, height, 1, grey.data(), width);
}

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

std::string IniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream lines(text);
    std::string current;
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            current = line.substr(1, line.size() - 2);
        if (current == section && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

int KeyCount(const std::string& text)
{
    const std::regex key("^[A-Za-z_]+=.*$");
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += std::regex_match(line, key) ? 1 : 0;
    return count;
}

class PreviewTool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

    // The tool run with `folder` as its working directory, as a user runs it.
    test::ProgramResult Preview(const std::vector<std::string>& options) const
    {
        std::vector<std::string> command = {
            "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.path(), LV_LAUNCHER};
        command.insert(command.end(), options.begin(), options.end());
        return test::Run(command, folder);
    }

    test::Folder folder;
    const std::string out = folder / "out";
};

TEST_F(PreviewTool, TheDemoWritesWhatItSays)
{
    const test::ProgramResult result = Preview({"--size", "160x90"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    // Every name the summary lists is in out/, and nothing else is.
    const std::regex listed("[a-zA-Z0-9.-]+\\.(png|log|ini)");
    std::set<std::string> names;
    const std::string summary = result.out.substr(result.out.find("wrote into out/:"));
    for (auto it = std::sregex_iterator(summary.begin(), summary.end(), listed); it != std::sregex_iterator();
         ++it)
        names.insert(it->str());
    EXPECT_EQ(names, Names(out)) << result.out;
    EXPECT_EQ(Names(folder.path()), (std::set<std::string>{"out", "stdout.txt", "stderr.txt"}));

    for (const char* frame : {"frame-0000.png", "frame-0030.png", "frame-0060.png", "frame-0089.png"}) {
        const Picture picture = ReadPng(out + "/" + frame);
        EXPECT_EQ(picture.width, 160) << frame;
        EXPECT_EQ(picture.height, 90) << frame;
    }
    const std::string log = test::ReadFile(out + "/morvek.Lumenvista.log");
    EXPECT_EQ(log.rfind("Lumenvista v1.2\nBy morvek\n\n", 0), 0u) << log;
    EXPECT_NE(log.find("[INFO]: Compiling fxaa.glsl\n"), std::string::npos) << log;
    const std::string settings = test::ReadFile(out + "/morvek.Lumenvista.ini");
    EXPECT_EQ(KeyCount(settings), 42) << settings;
    EXPECT_EQ(IniValue(settings, "Vignette", "Enable"), "1") << settings;

    // The demo's vignette darkens the lower corners of the "after" half against the "before"
    // half (the upper ones hold the HUD, drawn after the effects).
    const Picture both = ReadPng(out + "/before-after.png");
    ASSERT_GT(both.width, 320);
    ASSERT_GT(both.height, 90);
    const int right = both.width - 160, corner = 16, y = both.height - corner;
    EXPECT_LT(both.Mean(right, y, corner, corner), 0.9 * both.Mean(0, y, corner, corner));
    EXPECT_LT(
        both.Mean(both.width - corner, y, corner, corner), 0.9 * both.Mean(160 - corner, y, corner, corner));
}

TEST_F(PreviewTool, BadInputGivesItsMessageAndWritesNothing)
{
    const std::string user = folder / "user.ini";
    const std::string userText = "; my settings\n[Bloom]\nEnable=1\n";
    test::WriteFile(user, userText);
    test::WriteFile(folder / "bad.txt", "at 0: hold menu\n# fine so far\nat 5: jump\n");
    test::WriteFile(folder / "text.png", "not a picture\n");
    test::WriteFile(folder / "truncated.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    test::WriteFile(folder / "file.txt", "a file\n");
    WriteGreyPng(folder / "wide.png", 64, 32);
    WriteGreyPng(folder / "square.png", 32, 32);
    WriteGreyPng(folder / "tiny.png", 8, 8);
    fs::create_directory(folder / "empty");
    for (const char* output : {"stdout.txt", "stderr.txt"})
        test::WriteFile(folder / output, ""); // test::Run's

    const struct {
        std::vector<std::string> options;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--settings", "absent.ini"}, 1, "cannot read the settings file 'absent.ini': No such file"},
        {{"--settings", "empty"}, 1, "cannot read the settings file 'empty': it is a folder"},
        {{"--script", "absent.txt"}, 1, "cannot read the session script 'absent.txt'"},
        {{"--script", "bad.txt"}, 1, "the session script 'bad.txt', line 3: unknown command 'jump'"},
        {{"--image", "absent.png"}, 1, "cannot read the screenshot 'absent.png'"},
        {{"--image", "text.png"}, 1, "the screenshot 'text.png' is not a PNG image"},
        {{"--image", "truncated.png"}, 1, "the screenshot 'truncated.png' is not a readable PNG image"},
        {{"--image", "wide.png", "--depth", "square.png"}, 1, "they must be of one size"},
        {{"--image", "wide.png", "--depth", "text.png"}, 1, "the depth image 'text.png' is not a PNG image"},
        {{"--image", "tiny.png"}, 1,
            "the screenshot 'tiny.png' is 8x8: the width and the height must be 16 to 4096"},
        {{"--size", "10000x100"}, 2, "--size 10000x100: the width and the height must be 16 to 4096"},
        {{"--size", "wide"}, 2, "--size wide: write the size as WIDTHxHEIGHT"},
        {{"--frames", "0"}, 2, "--frames 0: give a number of frames, 1 to 100000"},
        {{"--depth", "square.png"}, 2, "--depth needs --image"},
        {{"--save", "3-"}, 2, "--save 3-: '3-' is not a frame"},
        {{"--colour"}, 2, "unknown option --colour"},
        {{"--shaders", "absent"}, 1, "cannot read the shader folder 'absent': no such folder"},
        {{"--mods", "absent"}, 1, "cannot read the mods folder 'absent'"},
        {{"--mods", "empty"}, 1, "no mod in the mods folder"}, // found only once the run has begun
        {{"--out", "file.txt"}, 1, "the output folder 'file.txt' is a file, not a folder"},
        {{"--out", "file.txt/frames"}, 1, "cannot create the output folder 'file.txt/frames'"},
    };
    for (const auto& c : cases) {
        const auto given = [&c](const char* name) {
            return std::find(c.options.begin(), c.options.end(), name) != c.options.end();
        };
        std::vector<std::string> options = {"--settings", "user.ini", "--frames", "2"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        if (!given("--out")) options.insert(options.end(), {"--out", "out"});
        if (!given("--size") && !given("--image")) options.insert(options.end(), {"--size", "32x32"});
        const std::set<std::string> before = Names(folder.path());

        const test::ProgramResult result = Preview(options);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.options[0] << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.options[0] << ": " << result.err;
        EXPECT_EQ(Names(folder.path()), before)
            << c.options[0] << ": the output folder or a staging folder is left";
        EXPECT_EQ(test::ReadFile(user), userText) << c.options[0];
        EXPECT_EQ(test::ReadFile(folder / "file.txt"), "a file\n") << c.options[0];
    }
}

// Opens the menu, enters the FXAA page, turns FXAA on and closes the menu, without saving.
constexpr const char kUnsavedSession[] = R"(5-5: hold menu
15-15: hold add
25-25: hold up
35-35: hold add
45-45: hold exit
)";

TEST_F(PreviewTool, TheUsersSettingsChangeOnlyWhenTheSessionSaves)
{
    const std::string user = folder / "user.ini";
    const std::string userText = "; my settings, bloom off\n[Fxaa]\nEnable=0\n";
    test::WriteFile(user, userText);
    test::WriteFile(folder / "unsaved.txt", kUnsavedSession);
    const std::vector<std::string> common = {
        "--settings", "user.ini", "--size", "64x36", "--no-compare", "--save", "none"};

    std::vector<std::string> options = common;
    options.insert(options.end(), {"--script", "unsaved.txt", "--out", "unsaved"});
    test::ProgramResult result = Preview(options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::ReadFile(user), userText);
    const std::string unsaved = test::ReadFile(folder / "unsaved/morvek.Lumenvista.ini");
    EXPECT_EQ(KeyCount(unsaved), 42) << unsaved;
    EXPECT_EQ(IniValue(unsaved, "Fxaa", "Enable"), "0") << unsaved;
    EXPECT_NE(result.out.find("not saved in the session"), std::string::npos) << result.out;

    // The shipped example: Bloom page, bloom on, Add held on Power for two seconds, "Save Config".
    options = common;
    options.insert(options.end(), {"--script", LV_SOURCE_DIR "/desktop/launcher/examples/bloom_session.txt"});
    result = Preview(options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string saved = test::ReadFile(user);
    EXPECT_EQ(saved, test::ReadFile(out + "/morvek.Lumenvista.ini"));
    EXPECT_EQ(IniValue(saved, "Bloom", "Enable"), "1") << saved;
    EXPECT_GT(atof(IniValue(saved, "Bloom", "Power").c_str()),
        atof(IniValue(unsaved, "Bloom", "Power").c_str()) + 0.5)
        << saved;
    EXPECT_EQ(IniValue(saved, "Fxaa", "Enable"), "0") << saved;
    EXPECT_NE(result.out.find("the saved settings were copied to 'user.ini'"), std::string::npos)
        << result.out;

    // Settings taken from the output folder itself are its file: left alone without a save.
    const std::string kept = saved + "; a comment the loader would drop\n";
    test::WriteFile(out + "/morvek.Lumenvista.ini", kept);
    result = Preview(
        {"--settings", "out/morvek.Lumenvista.ini", "--size", "32x32", "--frames", "3", "--no-compare"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::ReadFile(out + "/morvek.Lumenvista.ini"), kept);
}

TEST_F(PreviewTool, StatsShowTheEffectsThatRun)
{
    const test::ProgramResult result =
        Preview({"--stats", "--size", "64x36", "--frames", "4", "--save", "none", "--no-compare"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The demo settings: FXAA, colour correction, vignette and bloom, nothing else.
    const std::regex row("  (.{18}) .{22} +[0-9.]+ +([0-9.]+)%");
    std::map<std::string, double> shares;
    double total = 0;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        std::string effect = match[1].str();
        effect.erase(effect.find_last_not_of(' ') + 1);
        if (effect == "total") continue;
        shares[effect] += atof(match[2].str().c_str());
        total += atof(match[2].str().c_str());
    }
    for (const char* effect : {"FXAA", "Colour correction", "Vignette", "Bloom", "the game"})
        EXPECT_GT(shares[effect], 0.0) << effect << "\n" << result.out;
    // No pass draws with the grading program: a row for it would be another's time.
    for (const char* effect : {"Grading", "Depth of field", "Emboss", "Trails"})
        EXPECT_EQ(shares.count(effect), 0u) << result.out;
    EXPECT_NEAR(total, 100.0, 1.0) << result.out;
}

TEST_F(PreviewTool, WithoutTheModItWritesOnlyFrames)
{
    const test::ProgramResult result = Preview({"--no-mod", "--size", "32x32", "--frames", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Names(out), (std::set<std::string>{"frame-0000.png", "frame-0002.png"}));
    EXPECT_NE(result.out.find("without the mod"), std::string::npos) << result.out;
}

TEST_F(PreviewTool, HelpNamesEveryOptionItTakes)
{
    const test::ProgramResult help = Preview({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: lumenvista-preview", 0), 0u) << help.out;
    const std::regex option("--[a-z][a-z-]+");
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
         it != std::sregex_iterator(); ++it)
        named.insert(it->str());
    EXPECT_GE(named.size(), 15u) << help.out;
    for (const std::string& name : named) {
        Options options;
        std::vector<std::string> words = {"lumenvista-preview", name, "1"};
        char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
        std::string error;
        ParseOptions(3, argv, options, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << name;
    }
    EXPECT_NE(help.out.find("at 10: hold menu"), std::string::npos);
}

} // namespace
