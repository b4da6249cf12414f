// lumenvista-preview as a modder runs it: its session script and --save list, the demo run, bad
// input, the user's settings file, the statistics table.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

#include "log_lines.h"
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
        // Frames past the longest run: the sums of frames made from them would overflow.
        {"at 2147483647: hold menu", "line 1: 'at 2147483647' is not 'at' and a frame number, 0 to 99999"},
        {"99990-100000: hold add", "line 1: '99990-100000' names no frames"},
    };
    for (const auto& c : cases) {
        SessionScript script;
        std::string error;
        EXPECT_FALSE(ParseSessionScript(c.text, script, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

// One script is asked for its state at chosen frames. Frames without a command of their own matter
// as much as the others, because they show what stays in force: the speed set at frame 30 is still
// 1.5 at frame 80.
TEST(SessionScript, StateComesFromFrameCommandsThenTheRangesAroundTheFrame)
{
    // The ranges include both ends: `10-20: hold add` still holds at frame 20 and is gone at 21,
    // and the cutscene of 20-40 is over at 41. `at 8` stands after `at 10` here on purpose, since
    // the order of frames decides and not that of lines.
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
    // Names in the script become widget numbers through this map, while a bare number such as 7 or
    // 99 is used as it is. That is why frame 10 holds 7, 62 (add) and 70 (menu), listed in rising
    // order.
    const WidgetIds ids = {{"menu", 70}, {"add", 62}, {"up", 53}};
    // Before any command has set them, speed is 0, vehicle is -1 and camera is 0. The -1 keeps "no
    // vehicle chosen" apart from vehicle kind 0, which the script picks at frame 30.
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
    // Frame 50 shows the two layers. `release all` drops widget 7, held since frame 8, yet 99 is
    // held because its range 45-60 is laid over the result of the frame commands. At 61 the range
    // is over and nothing is left.
    for (const auto& c : cases) {
        const SessionState state = StateAt(script, ids, c.frame);
        EXPECT_EQ(state.held, c.held) << "frame " << c.frame;
        EXPECT_EQ(state.cutscene, c.cutscene) << "frame " << c.frame;
        EXPECT_EQ(state.speed, c.speed) << "frame " << c.frame;
        EXPECT_EQ(state.vehicle, c.vehicle) << "frame " << c.frame;
        EXPECT_EQ(state.camera, c.camera) << "frame " << c.frame;
        // Set at frame 0 and not changed later, so the value is the same in each case. 0.8 has no
        // exact binary form and is compared with a small tolerance; 1.5 has one, so the speed can
        // be compared exactly.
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
        {"8-9,last", 10, {8, 9}},
        {"last", 1, {0}},
        {"3-3", 4, {3}},
        {"1-last:2147483647", 10, {1}}, // a step past every frame
        {"0-last:2147483647,last", 100000, {0, 99999}},
    };
    for (const auto& c : cases) {
        std::set<int> saved;
        std::string error;
        EXPECT_TRUE(ParseSaveList(c.list, c.frames, saved, error)) << c.list << ": " << error;
        EXPECT_EQ(saved, c.saved) << c.list;
    }
}

// A --save list and a session script name frames of the run only: any other is a mistake found
// before the run, with what is wrong.
TEST(FramesOfTheRun, AFrameOutsideTheRunIsAnError)
{
    // These run against 10 frames, so 9 is the last. The message quotes the one bad item and not
    // the whole list, and the first bad item wins: `8-20,40` complains of `8-20`. For `5-12:2` the
    // steps are 5, 7, 9 and 11, yet the range's written end, 12, is what is named.
    const struct {
        const char* list;
        const char* error;
    } saves[] = {
        {"x", "'x' is not a frame"},
        {"3-", "'3-' is not a frame"},
        {"-3", "'-3' is not a frame"},
        {"1-5:0", "'1-5:0' is not a frame"},
        {"1,,2", "'' is not a frame"},
        {"8-2", "the range '8-2' ends before it starts"},
        {"last-0", "the range 'last-0' ends before it starts"},
        {"10", "'10' names frame 10, past the run's last frame, 9"},
        {"8-20,40", "'8-20' names frame 20, past the run's last frame, 9"},
        {"0,5-12:2", "'5-12:2' names frame 12, past the run's last frame, 9"},
    };
    for (const auto& c : saves) {
        std::set<int> saved;
        std::string error;
        EXPECT_FALSE(ParseSaveList(c.list, 10, saved, error)) << c.list;
        // The message starts with the option and the whole list as typed, then names the faulty
        // item, so both can be found in a long command.
        EXPECT_EQ(error.rfind(std::string("--save ") + c.list + ": " + c.error, 0), 0u) << error;
    }
    // A script is parsed without knowing how long the run is, so these texts all parse; whether
    // their frames fit is a separate check made afterwards.
    const struct {
        const char* text;
        const char* error; // "" when it fits a run of 10 frames
    } scripts[] = {
        {"at 9: hold menu\n2-9: hold add", ""},
        {"at 1: hold menu\n\nat 10: release all", "line 3: frame 10 is past the run's last frame, 9"},
        {"5-12: hold add", "line 1: frame 12 is past the run's last frame, 9"},
    };
    for (const auto& c : scripts) {
        SessionScript script;
        std::string error;
        ASSERT_TRUE(ParseSessionScript(c.text, script, error)) << error;
        EXPECT_EQ(CheckScriptFrames(script, 10, error), c.error[0] == '\0') << c.text;
        if (c.error[0] != '\0') {
            EXPECT_EQ(error, c.error);
        }
    }
}

// Without --frames a script's run lasts to its last frame and 30 more, and never less than the
// 90 frames of a run without one.
TEST(FramesOfTheRun, AScriptLengthensTheRunOnlyWithoutFrames)
{
    // A script whose last frame is n needs n + 31 frames, as frames count from 0: 59 gives 90,
    // just the minimum, 60 gives 91 and a range ending at 200 gives 231. Frame 99999 would give
    // 100030 and is held to the 100000 that `--frames` allows. A given `--frames 20` wins even
    // over a later script frame.
    const struct {
        const char* script;
        const char* frames; // --frames, or null
        int count;
    } cases[] = {
        {"", nullptr, 90},
        {"at 0: hold menu", nullptr, 90},
        {"at 59: hold menu", nullptr, 90},
        {"at 60: hold menu", nullptr, 91},
        {"at 5: hold menu\n100-200: hold add", nullptr, 231},
        {"at 99999: hold menu", nullptr, 100000},
        {"at 100: hold menu", "20", 20},
    };
    for (const auto& c : cases) {
        // The options merely have to name a script; the text comes from the case and is parsed
        // below, so no session.txt is created.
        std::vector<std::string> words = {"lumenvista-preview", "--script", "session.txt"};
        if (c.frames != nullptr) words.insert(words.end(), {"--frames", c.frames});
        // `argv` points into the strings of `words`, so it is filled after the last insertion.
        // Adding to `words` later could move the strings and leave the pointers dangling.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        Options options;
        SessionScript script;
        std::string error;
        ASSERT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error), ParseResult::Run)
            << error;
        ASSERT_TRUE(ParseSessionScript(c.script, script, error)) << error;
        EXPECT_EQ(RunFrameCount(options, script), c.count) << c.script;
    }
}

// ---- The tool itself ----

struct Picture {
    // `rgb` holds three bytes for a pixel, row after row from the top with no gaps. It stays empty
    // when the file could not be read, so check the size before calling Mean.
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // Mean of the three channels over a rectangle, 0 to 255.
    double Mean(int x0, int y0, int w, int h) const
    {
        // The rectangle must lie inside the picture and hold at least one pixel: nothing here
        // checks the bounds, and the sum is divided by the number of bytes in it.
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                // Pixel (2, 1) of a picture 160 wide starts at byte (1 * 160 + 2) * 3 = 486. The
                // cast makes the whole index be worked out in size_t rather than int.
                for (int c = 0; c < 3; ++c) sum += rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
            }
        }
        return sum / (3.0 * w * h);
    }
};

// Reads through stb_image, which is asked for 3 channels, so grey pictures and those with alpha
// arrive as RGB too and Mean needs no special case.
Picture ReadPng(const std::string& path)
{
    Picture picture;
    // Receives the number of channels in the file itself, which may differ from the 3 delivered;
    // stb_image fills it in and nothing here uses it.
    int channels = 0;
    // The buffer belongs to stb_image and must go back through stbi_image_free. The deleter does
    // that on return, after the bytes have been copied into the picture.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3), stbi_image_free);
    if (pixels != nullptr)
        picture.rgb.assign(pixels.get(), pixels.get() + picture.width * picture.height * 3);
    return picture;
}

// A mid-grey picture, of 1 channel (grey) or 3 (colour).
void WritePng(const std::string& path, int width, int height, int channels = 1)
{
    // One byte of 128 for each channel makes the same grey whether the file has 1 channel or 3, so
    // a 3-channel file is a colour image by its format and not by its look.
    const std::vector<unsigned char> grey(static_cast<size_t>(width) * height * channels, 128);
    stbi_write_png(path.c_str(), width, height, channels, grey.data(), width * channels);
}

// Lists what is directly in the folder, subfolders by name but not what they hold. Comparing two
// such sets shows both what was added and what was removed.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    // With an error_code a folder that does not exist gives an empty set instead of an exception,
    // so a test can compare the result without first asking whether the folder is there.
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// Walks the lines, remembers the last section header and returns the first matching key under it.
// A missing key and a key with an empty value both give "", so a test that expects a value fails
// in either case.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream lines(text);
    std::string current;
    for (std::string line; std::getline(lines, line);) {
        // `[Fxaa]` has 6 characters, so substr(1, 4) gives `Fxaa`. The size check keeps an empty
        // `[]` from counting as a header.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            current = line.substr(1, line.size() - 2);
        // The `=` is part of the comparison, so `Enable` cannot match a longer key that merely
        // starts with it. For `Enable=0` the value begins at 6 + 1 = 7 and is "0".
        if (current == section && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

// Counts lines made of letters or underscores followed by `=`, in whichever section. Headers start
// with `[` and remarks with `;`, so neither matches, and the same key in two sections counts
// twice.
int KeyCount(const std::string& text)
{
    const std::regex key("^[A-Za-z_]+=.*$");
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += std::regex_match(line, key) ? 1 : 0;
    return count;
}

// GoogleTest builds a new fixture for each test, so a test starts with its own folder. Inside one
// test the folder stays from run to run, and several tests rely on that.
class PreviewTool : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use paths
    // built from an empty folder name.
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

    // The tool run with `folder` as its working directory, as a user runs it.
    test::ProgramResult Preview(const std::vector<std::string>& options) const
    {
        // After `-c` and the script, the shell takes the next word as $0, here the folder, and the
        // rest as "$@", the tool and its options. No path is pasted into the script text, so
        // spaces and quotes need no escaping. `exec` replaces the shell, so the exit code is the
        // tool's own.
        std::vector<std::string> command = {
            "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.path(), LV_LAUNCHER};
        command.insert(command.end(), options.begin(), options.end());
        return test::Run(command, folder);
    }

    test::Folder folder;
    // Must stay below `folder`: members are initialised in the order of their declaration, and
    // this path is built from that one. `out` is also where the tool writes when no `--out` is
    // given.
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
    EXPECT_EQ(log.rfind(testlog::Title(), 0), 0u) << log;
    EXPECT_NE(log.find(testlog::Line(logtext::Compiling, "fxaa.glsl")), std::string::npos) << log;
    const std::string settings = test::ReadFile(out + "/morvek.Lumenvista.ini");
    EXPECT_EQ(KeyCount(settings), 45) << settings;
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
    WritePng(folder / "wide.png", 64, 32);
    WritePng(folder / "square.png", 32, 32);
    WritePng(folder / "tiny.png", 8, 8);
    WritePng(folder / "colour.png", 64, 32, 3);
    fs::create_directory(folder / "empty");
    ASSERT_EQ(mkfifo((folder / "fifo.ini").c_str(), 0644), 0);
    test::WriteFile(folder / "late.txt", "at 0: hold menu\nat 2: release all\n");
    // An output folder whose frame-0001.png is a folder: frame-0000.png may not be replaced either.
    fs::create_directories(folder / "kept/frame-0001.png");
    test::WriteFile(folder / "kept/frame-0000.png", "old");
    const std::string deep(200, 'd');
    for (const char* output : {"stdout.txt", "stderr.txt"})
        test::WriteFile(folder / output, ""); // test::Run's

    // A message names a relative path as given and in full.
    const std::string here = folder.path(); // ends with /
    const struct {
        std::vector<std::string> options;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--settings", "absent.ini"}, 1,
            "cannot read the settings file 'absent.ini' (" + here + "absent.ini): No such file"},
        {{"--settings", "empty"}, 1,
            "cannot read the settings file 'empty' (" + here + "empty): it is a folder"},
        {{"--settings", "fifo.ini"}, 1,
            "cannot read the settings file 'fifo.ini' (" + here + "fifo.ini): it is not a regular file"},
        {{"--settings", "/dev/zero"}, 1,
            "cannot read the settings file '/dev/zero': it is not a regular file"},
        {{"--script", "late.txt"}, 1,
            "the session script 'late.txt', line 2: frame 2 is past the run's last"},
        {{"--save", "1-0"}, 2, "--save 1-0: the range '1-0' ends before it starts"},
        {{"--save", "0,2"}, 2, "--save 0,2: '2' names frame 2, past the run's last frame, 1"},
        {{"--out", deep}, 1, "is too deep for the mod: the run's shader and log paths in it take"},
        {{"--out", "kept"}, 1, "cannot replace frame-0001.png in the output folder 'kept': it is a folder"},
        {{"--script", "absent.txt"}, 1,
            "cannot read the session script 'absent.txt' (" + here + "absent.txt)"},
        {{"--script", "bad.txt"}, 1, "the session script 'bad.txt', line 3: unknown command 'jump'"},
        {{"--image", "absent.png"}, 1, "cannot read the screenshot 'absent.png' (" + here + "absent.png)"},
        {{"--image", "text.png"}, 1, "the screenshot 'text.png' is not a PNG image"},
        {{"--image", "truncated.png"}, 1, "the screenshot 'truncated.png' is not a readable PNG image"},
        {{"--image", "wide.png", "--depth", "square.png"}, 1, "they must be of one size"},
        {{"--image", "wide.png", "--depth", "text.png"}, 1, "the depth image 'text.png' is not a PNG image"},
        {{"--image", "wide.png", "--depth", "colour.png"}, 1,
            "the depth image 'colour.png' is a colour image: give a grey PNG"},
        {{"--image", "tiny.png"}, 1,
            "the screenshot 'tiny.png' is 8x8: the width and the height must be 16 to 4096"},
        {{"--size", "10000x100"}, 2, "--size 10000x100: the width and the height must be 16 to 4096"},
        {{"--size", "wide"}, 2, "--size wide: write the size as WIDTHxHEIGHT"},
        {{"--frames", "0"}, 2, "--frames 0: give a number of frames, 1 to 100000"},
        {{"--depth", "square.png"}, 2, "--depth needs --image"},
        {{"--save", "3-"}, 2, "--save 3-: '3-' is not a frame"},
        {{"--colour"}, 2, "unknown option --colour"},
        {{"--shaders", "absent"}, 1,
            "cannot read the shader folder 'absent' (" + here + "absent): no such folder"},
        {{"--mods", "absent"}, 1, "cannot read the mods folder 'absent' (" + here + "absent)"},
        {{"--preset", "subtle"}, 2, "give one of --settings and --preset"}, // with --settings user.ini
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
        EXPECT_EQ(Names(folder / "kept"), (std::set<std::string>{"frame-0000.png", "frame-0001.png"}));
        EXPECT_EQ(test::ReadFile(folder / "kept/frame-0000.png"), "old") << c.options[0];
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
    EXPECT_EQ(KeyCount(unsaved), 45) << unsaved;
    EXPECT_EQ(IniValue(unsaved, "Fxaa", "Enable"), "0") << unsaved;
    EXPECT_NE(result.out.find("not saved in the session"), std::string::npos) << result.out;

    // The shipped example: Bloom page, bloom on, Add held on Power for two seconds, "Save Config".
    options = common;
    options.insert(options.end(), {"--script", LV_SOURCE_DIR "/desktop/preview/examples/bloom_session.txt"});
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

// A quick session that turns FXAA on and saves: the FXAA page, Enable, back to the main page,
// down to "Save Config" (which saves only a change).
constexpr const char kSavingSession[] = R"(5-5: hold menu
15-15: hold add
25-25: hold up
35-35: hold add
45-45: hold down
55-55: hold minus
65-65: hold down
75-75: hold add
)";

// "Save Config" writes into the user's file as it is: through a link, keeping its owner and mode;
// a file that may not be written is left as it is, with the saved settings in the output folder.
TEST_F(PreviewTool, SavingWritesIntoTheUsersFileOrLeavesItAsItIs)
{
    // Each case starts from FXAA off and runs the same session, so the cases differ just in what
    // kind of file user.ini is.
    test::WriteFile(folder / "saving.txt", kSavingSession);
    const std::string userText = "[Fxaa]\nEnable=0\n";
    const std::string demo = fs::path(LV_LAUNCHER).parent_path() / "demo.ini";
    // Read before the tool runs, to be compared with the file at the end of the test.
    const std::string demoText = test::ReadFile(demo);
    // The read-only cases say more than they seem to: the test runs as root, who may write to a
    // file of mode 0444. The refusal must therefore come from the tool looking at the mode, not
    // from a failed write.
    const struct {
        const char* name;
        mode_t mode;
        uid_t owner; // 0: the test's own
        bool linked; // the settings named through a link in another folder
        int exitCode;
        const char* message;
    } cases[] = {
        {"plain", 0640, 0, false, 0, "the saved settings were copied to 'user.ini'"},
        {"linked", 0600, 0, true, 0, "the saved settings were copied to 'user.ini'"},
        {"another's", 0666, 4321, false, 0, "the saved settings were copied to 'user.ini'"},
        {"read-only", 0444, 0, false, 1,
            "cannot write the saved settings into 'user.ini': it is read-only; they are kept in out/"},
        {"read-only link", 0444, 0, true, 1,
            "cannot write the saved settings into 'user.ini': it is read-only"},
    };
    for (const auto& c : cases) {
        const std::string real = c.linked ? folder / "elsewhere/real.ini" : folder / "user.ini";
        // remove_all accepts a missing path and removes a link itself, not what it points to. The
        // output folder goes as well, so that the saved settings read below are this run's and not
        // the last one's.
        fs::remove_all(folder / "elsewhere");
        fs::remove_all(folder / "user.ini");
        fs::remove_all(out);
        fs::create_directory(folder / "elsewhere");
        test::WriteFile(real, userText);
        if (c.linked) fs::create_symlink(real, folder / "user.ini");
        // The mode is set after the file is written because the umask limits the mode of a newly
        // created file, while chmod sets exactly the bits given.
        ASSERT_EQ(chmod(real.c_str(), c.mode), 0);
        if (c.owner != 0) {
            // Giving a file to another user needs root, so this fails at once with a clear reason
            // instead of leaving a case that tests nothing.
            ASSERT_EQ(chown(real.c_str(), c.owner, c.owner), 0) << "the test runs as root";
        }
        // The session's last command is at frame 75, so 80 frames are enough to carry it out.
        // Without `--frames` the run would last 106.
        const test::ProgramResult result = Preview({"--settings", "user.ini", "--script", "saving.txt",
            "--size", "32x32", "--frames", "80", "--no-compare", "--save", "none"});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
        // Success is told on one stream and failure may be told on the other, so both are searched
        // together.
        EXPECT_NE((result.out + result.err).find(c.message), std::string::npos)
            << c.name << ": " << result.out << result.err;

        const std::string saved = test::ReadFile(out + "/morvek.Lumenvista.ini");
        // Holds for the failing cases too: the save itself happens in the output folder, and only
        // the copy to the user's file can be refused.
        EXPECT_EQ(IniValue(saved, "Fxaa", "Enable"), "1") << c.name << ": the session saved\n" << saved;
        // Either a full copy or the old text: a file cut short or half written matches neither.
        EXPECT_EQ(test::ReadFile(real), c.exitCode == 0 ? saved : userText) << c.name;
        // Writing a new file and renaming it over user.ini would replace the link with a plain
        // file, which shows here; the owner and mode checks below show the same for a plain file.
        EXPECT_EQ(fs::is_symlink(folder / "user.ini"), c.linked) << c.name;
        struct stat status { };
        ASSERT_EQ(stat(real.c_str(), &status), 0);
        // The mask drops the bits that tell the kind of file: a regular file's 0100640 becomes
        // 0640.
        EXPECT_EQ(status.st_mode & 07777, c.mode) << c.name;
        // For the cases with owner 0 this also holds, as the test runs as root and its files
        // belong to uid 0.
        EXPECT_EQ(status.st_uid, c.owner) << c.name;
    }

    // The demo's settings are never saved over, even when named.
    const test::ProgramResult result = Preview({"--settings", demo, "--script", "saving.txt", "--size",
        "32x32", "--frames", "80", "--no-compare", "--save", "none"});
    // Not writing over the demo's settings is normal and not a failure, unlike the read-only file
    // above, which gives exit code 1.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("the demo settings '" + demo + "' stay as they are"), std::string::npos)
        << result.out;
    EXPECT_EQ(test::ReadFile(demo), demoText);
    // The demo has FXAA on: the session turned it off.
    EXPECT_EQ(IniValue(test::ReadFile(out + "/morvek.Lumenvista.ini"), "Fxaa", "Enable"), "0");
}

// Whether a staging folder is left in `folder`.
bool StagingLeft(const std::string& folder)
{
    for (const std::string& name : Names(folder)) {
        if (name.find(".partial-") != std::string::npos) return true;
    }
    return false;
}

// A session's save reaches the user's file whole or not at all, whatever the disks do, and is
// written back even when the frames cannot be moved in; a save that is lost fails the run and says
// so. Full disks and other file systems are tmpfs mounts.
TEST_F(PreviewTool, ASaveReachesTheUsersFileWholeOrNotAtAll)
{
    {
        const test::Tmpfs probe(folder / "probe", "64k");
        if (!probe.mounted()) GTEST_SKIP() << probe.error();
    }
    test::WriteFile(folder / "saving.txt", kSavingSession);
    // Every key present, so that the mod's start saves nothing: its first save is the menu's.
    test::WriteFile(folder / "user.ini", "[Fxaa]\nEnable=0\n");
    const test::ProgramResult first = Preview(
        {"--settings", "user.ini", "--size", "32x32", "--frames", "1", "--no-compare", "--out", "first"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string allKeys = test::ReadFile(folder / "first/morvek.Lumenvista.ini");
    // Over one page of the disk's once saved, under it as it stands: writing it in place on a full
    // disk would cut it.
    const std::string remarked = "; " + std::string(4000 - allKeys.size(), 'r') + "\n" + allKeys;

    const struct {
        const char* name;
        const char* disk;     // a tmpfs mounted at this folder, or null
        const char* size;     // its size
        bool full;            // filled before the run
        const char* settings; // --settings, written with `text`
        const std::string& text;
        const char* link; // a link to `disk` made with this name, or null
        const char* out;  // --out
        const char* save; // --save
        bool written;     // the user's file gets the session's save
        int exitCode;
        std::vector<std::string> messages;
    } cases[] = {
        {"settings file on a full disk", "disk", "64k", true, "disk/user.ini", remarked, nullptr, "out",
            "none", false, 1,
            {"cannot write the saved settings into 'disk/user.ini': No space left on device; they are kept "
             "in "
             "out/morvek.Lumenvista.ini, and 'disk/user.ini' is as it was"}},
        {"output on a disk that fills during the run", "small", "8k", false, "user.ini", allKeys, nullptr,
            "small/out", "none", false, 1,
            {"the session's last save through the menu failed (SaveStore: cannot write ",
                "No space left on device): what it saved is lost, and 'user.ini' is as it was"}},
        {"output through a link to another file system", "other", "1m", false, "user.ini", allKeys, "linked",
            "linked", "last", true, 0, {"the saved settings were copied to 'user.ini'"}},
        {"output at a mount point", "mounted", "1m", false, "user.ini", allKeys, nullptr, "mounted", "last",
            true, 0, {"the saved settings were copied to 'user.ini'"}},
        {"a folder in the way of a frame", nullptr, nullptr, false, "user.ini", allKeys, nullptr, "blocked",
            "last", true, 1,
            {"cannot replace frame-0079.png in the output folder 'blocked': it is a folder",
                "the saved settings were copied to 'user.ini'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::Tmpfs> disk;
        if (c.disk != nullptr) {
            disk = std::make_unique<test::Tmpfs>(folder / c.disk, c.size);
            ASSERT_TRUE(disk->mounted()) << disk->error();
        }
        if (c.link != nullptr) fs::create_symlink(folder / c.disk, folder / c.link);
        fs::create_directories(folder / "blocked/frame-0079.png");
        test::WriteFile(folder / c.settings, c.text);
        if (c.full) disk->Fill();

        const test::ProgramResult result = Preview({"--settings", c.settings, "--script", "saving.txt",
            "--size", "32x32", "--frames", "80", "--no-compare", "--save", c.save, "--out", c.out});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        for (const std::string& message : c.messages)
            EXPECT_NE((result.out + result.err).find(message), std::string::npos) << message << "\n"
                                                                                  << result.out << result.err;
        const std::string user = test::ReadFile(folder / c.settings);
        if (c.written) {
            EXPECT_EQ(IniValue(user, "Fxaa", "Enable"), "1") << user;
            EXPECT_EQ(KeyCount(user), 45) << user;
        } else {
            EXPECT_EQ(user, c.text);
        }
        if (c.exitCode == 0) {
            EXPECT_EQ(test::ReadFile(folder / c.out + "/morvek.Lumenvista.ini"), user);
            EXPECT_TRUE(fs::exists(folder / c.out + "/frame-0079.png"));
        }
        EXPECT_FALSE(StagingLeft(folder.path())) << ::testing::PrintToString(Names(folder.path()));
        if (c.disk != nullptr) {
            EXPECT_FALSE(StagingLeft(folder / c.disk));
        }
        disk.reset();
        std::error_code error;
        for (const char* made : {c.disk, c.link, c.out})
            if (made != nullptr) fs::remove_all(folder / made, error);
    }
}

// The user's file edited by hand while a session runs keeps the edit; the session's save stays in
// the output folder.
TEST_F(PreviewTool, AFileEditedDuringTheRunKeepsTheEdit)
{
    test::WriteFile(folder / "saving.txt", kSavingSession);
    const std::string userText = "[Fxaa]\nEnable=0\n";
    test::WriteFile(folder / "user.ini", userText);
    for (const char* output : {"stdout.txt", "stderr.txt"}) test::WriteFile(folder / output, "");
    std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\" >stdout.txt 2>stderr.txt",
        folder.path(), LV_LAUNCHER, "--settings", "user.ini", "--script", "saving.txt", "--size", "32x32",
        "--frames", "1500", "--no-compare", "--save", "none"};
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

    // Once the session has saved (its staging folder's copy has FXAA on, at frame 75), the user
    // edits the file; the run goes on for seconds more.
    const auto saved = [&] {
        for (const std::string& name : Names(folder.path())) {
            if (name.find(".partial-") != std::string::npos &&
                IniValue(test::ReadFile(folder / name + "/morvek.Lumenvista.ini"), "Fxaa", "Enable") == "1")
                return true;
        }
        return false;
    };
    bool sawSave = false;
    for (int tick = 0; tick < 2400 && !(sawSave = saved()); ++tick) usleep(50000);
    const std::string edited = "; edited by hand\n[Fxaa]\nEnable=0\nMaxSpan=4.000000\n";
    test::WriteFile(folder / "user.ini", edited);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(sawSave) << test::ReadFile(folder / "stderr.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(
        test::ReadFile(folder / "stderr.txt")
            .find("'user.ini' was changed during the run: it stays as it is, with those changes; they are "
                  "kept in out/morvek.Lumenvista.ini"),
        std::string::npos)
        << test::ReadFile(folder / "stderr.txt");
    EXPECT_EQ(test::ReadFile(folder / "user.ini"), edited);
    EXPECT_EQ(IniValue(test::ReadFile(out + "/morvek.Lumenvista.ini"), "Fxaa", "Enable"), "1");
}

// The user's file after a save is their file with the missing keys added, remarks and all.
TEST_F(PreviewTool, SavingKeepsTheUsersRemarksAndOrder)
{
    test::WriteFile(folder / "saving.txt", kSavingSession);
    const std::string userText =
        "; my settings\n[Vignette]\nEnable=1\n; softer\nPower=0.300000\n[Fxaa]\nEnable=0\n";
    test::WriteFile(folder / "user.ini", userText);
    const test::ProgramResult result = Preview({"--settings", "user.ini", "--script", "saving.txt", "--size",
        "32x32", "--frames", "80", "--no-compare", "--save", "none"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string saved = test::ReadFile(folder / "user.ini");
    EXPECT_EQ(saved.rfind("; my settings\n[Vignette]\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("; softer\nPower=0.300000\n"), std::string::npos) << saved;
    EXPECT_LT(saved.find("[Vignette]"), saved.find("[Fxaa]")) << saved;
    EXPECT_EQ(KeyCount(saved), 45) << saved;
}

// Whether a process still runs with `text` in its command line.
bool ProcessMentions(const std::string& text)
{
    // Linux lists each running process as a numbered folder in /proc. Other entries there are
    // looked at too, and do no harm if they have no such text.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::string line = test::ReadFile(entry.path() / "cmdline");
        // In `cmdline` the arguments are separated by zero bytes. Turning them into spaces makes
        // the line one readable text.
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Whether the run has begun its first frame: the mod's log in a staging folder shows the shaders.
bool InFirstFrame(const std::string& folder)
{
    // Each entry is tried as if it were a staging folder, since its name is not known here. The
    // mod may be writing the log at this moment: half a line simply does not match, and the next
    // call finds it.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string log = test::ReadFile(entry.path() / "morvek.Lumenvista.log");
        if (log.find("Compiling trails.glsl") != std::string::npos) return true;
    }
    return false;
}

// SIGINT and SIGTERM end a run at once, long frame or not, and take the run without the mod and
// the staging folder with them; `timeout` stops a long run the same way.
TEST_F(PreviewTool, ASignalStopsTheRunAndLeavesNothing)
{
    // Today's longest frame: the blur passes as written, however many.
    test::WriteFile(folder / "slow.ini", "[Bloom]\nEnable=1\nBlurPasses=2147483647\n");
    // Besides keeping the lists of names equal, this is needed for the spawn below, which opens
    // stderr.txt without O_CREAT and would fail if it did not exist.
    for (const char* output : {"stdout.txt", "stderr.txt"}) test::WriteFile(folder / output, "");
    // 128 plus the signal number is the shell's way of reporting a signal: 143 for SIGTERM, 130
    // for SIGINT. 124 is what `timeout` itself returns when the time is up, so in the last case
    // the tool's own code is not seen.
    const struct {
        const char* name;
        int signal;           // sent by the test once the first frame has begun; 0: none
        const char* settings; // null: the demo's
        bool timeout;         // run under timeout 5
        int exitCode;
        const char* message;
    } cases[] = {
        {"SIGTERM in a long frame", SIGTERM, "slow.ini", false, 128 + SIGTERM, "stopped by SIGTERM"},
        {"SIGINT in a long frame", SIGINT, "slow.ini", false, 128 + SIGINT, "stopped by SIGINT"},
        {"SIGINT in a long run", SIGINT, nullptr, false, 128 + SIGINT, "stopped by SIGINT"},
        {"timeout 5 on a long run", 0, nullptr, true, 124, "stopped by SIGTERM"},
    };
    for (const auto& c : cases) {
        const std::set<std::string> before = Names(folder.path());
        // Started by hand and not through Preview, because the signal has to be sent while the
        // tool runs and that needs its process id. Thanks to `exec` the spawned process becomes
        // the tool, or `timeout`, with no shell in between to take the signal.
        std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.path()};
        if (c.timeout) command.insert(command.end(), {"timeout", "5"});
        // 100000 is the largest number of frames allowed, so the run does not come to its own end
        // before the signal.
        command.insert(command.end(), {LV_LAUNCHER, "--frames", "100000", "--size", "64x36", "--out", "out"});
        if (c.settings != nullptr) command.insert(command.end(), {"--settings", c.settings});
        // posix_spawn wants a list of pointers that ends in null. They point into `command`, which
        // must be complete by now and must not change until the process is started.
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errPath = folder / "stderr.txt";
        // Descriptor 2 is the error output. O_TRUNC empties the file for each case, so a message
        // found in it cannot come from the case before.
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0644);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // Generous deadlines: for the run to start, and for it to end.
        int status = 0;
        bool exited = false;
        // 2400 ticks of 50 ms make about two minutes. The loop ends when the signal is sent, when
        // the process ends by itself or when the time is up; with signal 0 it just waits for
        // `timeout` to do its work.
        for (int tick = 0; tick < 2400 && !exited; ++tick) {
            if (c.signal != 0 && InFirstFrame(folder.path())) {
                kill(pid, c.signal);
                break;
            }
            // With WNOHANG waitpid returns 0 while the process runs and its id once it has ended.
            // After that the id is given up and must not be waited for or signalled again, which
            // `exited` sees to.
            exited = waitpid(pid, &status, WNOHANG) == pid;
            usleep(50000);
        }
        // A second two minutes for the tool to end after the signal. If the process has already
        // ended, this loop is skipped.
        for (int tick = 0; tick < 2400 && !exited; ++tick) {
            exited = waitpid(pid, &status, WNOHANG) == pid;
            if (!exited) usleep(50000);
        }
        // A tool that ignored the signal is killed, so that it does not outlive the test, and then
        // waited for, so that no zombie is left.
        if (!exited) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(exited) << c.name << ": still running";
        // WIFEXITED asks for a real exit with a code. A process simply killed by SIGTERM would
        // show as 143 in a shell as well, but not here: the tool has to catch the signal and end
        // by itself.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode)
            << c.name << ": status " << status;
        EXPECT_NE(test::ReadFile(errPath).find(c.message), std::string::npos) << c.name;
        EXPECT_EQ(Names(folder.path()), before) << c.name << ": a staging or output folder is left";
        // Looked up right after the tool has ended, with no time allowed: the second process must
        // be gone by then, not just on its way.
        EXPECT_FALSE(ProcessMentions(folder.path())) << c.name << ": the run without the mod still runs";
    }
}

// A run killed outright (SIGKILL, which it cannot see) takes the run without the mod with it, and
// the next run into the same output folder removes its staging folder, but none that a live run
// holds, nor a folder of that name that is no run's.
TEST_F(PreviewTool, AKilledRunLeavesNothingRunningAndItsStagingFolderGoesWithTheNextRun)
{
    for (const char* output : {"stdout.txt", "stderr.txt"}) test::WriteFile(folder / output, "");
    std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\" 2>stderr.txt",
        folder.path(), LV_LAUNCHER, "--frames", "100000", "--size", "64x36", "--out", "out"};
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    bool started = false;
    for (int tick = 0; tick < 2400 && !(started = InFirstFrame(folder.path())); ++tick) usleep(50000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(started) << test::ReadFile(folder / "stderr.txt");
    bool childGone = false;
    for (int tick = 0; tick < 200 && !(childGone = !ProcessMentions(folder.path())); ++tick) usleep(50000);
    EXPECT_TRUE(childGone) << "the run without the mod still runs";
    ASSERT_TRUE(StagingLeft(folder.path()));

    // A live run's staging folder (its lock held, here by the test) and one without a lock.
    const std::string held = folder / ".out.partial-Held01", lockless = folder / ".out.partial-NoLock";
    fs::create_directories(held);
    fs::create_directories(lockless);
    test::WriteFile(held + "/.lock", "");
    const int lock = open((held + "/.lock").c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const test::ProgramResult result =
        Preview({"--size", "32x32", "--frames", "2", "--no-compare", "--out", "out"});
    close(lock);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::set<std::string> staging;
    for (const std::string& name : Names(folder.path())) {
        if (name.find(".partial-") != std::string::npos) staging.insert(name);
    }
    EXPECT_EQ(staging, (std::set<std::string>{".out.partial-Held01", ".out.partial-NoLock"}));
}

// The driver counts lines within a file's vertex or fragment part; the tool's own messages count
// them in the file, and name it.
TEST_F(PreviewTool, AShaderErrorNamesTheFileAndItsLine)
{
    const std::string shaders = folder / "shaders";
    fs::create_directory(shaders);
    for (const auto& entry : fs::directory_iterator(LV_SOURCE_DIR "/shaders"))
        fs::copy_file(entry.path(), shaders + "/" + entry.path().filename().string());
    const struct {
        const char* file;
        const char* tag;   // the part the line goes into
        int afterTag;      // lines below the tag
        const char* line;  // put in place of the line there
        const char* error; // the driver's text
    } cases[] = {
        {"fxaa.glsl", "VERTEX_START", 3, "vec2 q = undeclared_thing;", "`undeclared_thing' undeclared"},
        {"bloom.glsl", "FRAGMENT_START", 6, "float broken = ;", "syntax error"},
        {"trails.glsl", "FRAGMENT_START", 2, "uniform sampler2D Diffuse; uniform int Diffuse;", "redeclar"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        std::istringstream lines(test::ReadFile(shaders + "/" + c.file));
        std::string text;
        int number = 0, tagAt = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            if (line.find(c.tag) != std::string::npos && tagAt == 0) tagAt = number;
            text += (tagAt != 0 && number == tagAt + c.afterTag ? c.line : line) + "\n";
        }
        ASSERT_GT(tagAt, 0) << c.file;
        test::WriteFile(shaders + "/" + c.file, text);
        expected.push_back("lumenvista-preview: shaders/" + std::string(c.file) + ", line " +
            std::to_string(tagAt + c.afterTag) + ": error: ");
    }
    // A part without its end tag is named by the line of its start tag.
    const std::string vignette = test::ReadFile(shaders + "/vignette.glsl");
    const size_t endTag = vignette.find("VERTEX_END");
    ASSERT_NE(endTag, std::string::npos);
    test::WriteFile(shaders + "/vignette.glsl", vignette.substr(0, endTag) + vignette.substr(endTag + 10));
    const size_t startTag = vignette.find("VERTEX_START");
    const std::string untagged = "lumenvista-preview: shaders/vignette.glsl, line " +
        std::to_string(
            1 + std::count(vignette.begin(), vignette.begin() + static_cast<long>(startTag), '\n')) +
        ": VERTEX_START has no VERTEX_END tag after it";

    // A shader that fails fails the run, which still writes its outputs (the log, to read).
    const test::ProgramResult result = Preview(
        {"--shaders", "shaders/", "--size", "32x32", "--frames", "2", "--no-compare", "--save", "none"});
    ASSERT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find(untagged), std::string::npos) << untagged << "\n" << result.err;
    for (size_t i = 0; i < expected.size(); ++i) {
        const size_t at = result.err.find(expected[i]);
        ASSERT_NE(at, std::string::npos) << expected[i] << "\n" << result.err;
        EXPECT_NE(
            result.err.substr(at, result.err.find('\n', at) - at).find(cases[i].error), std::string::npos)
            << result.err;
    }
    // The mod's log stays as the mod writes it: the driver's own lines.
    const std::string log = test::ReadFile(out + "/morvek.Lumenvista.log");
    EXPECT_NE(log.find(testlog::Line(logtext::CompileFailed)), std::string::npos) << log;
    EXPECT_EQ(log.find("lumenvista-preview"), std::string::npos) << log;
}

TEST_F(PreviewTool, StatsShowTheEffectsThatRun)
{
    const test::ProgramResult result =
        Preview({"--stats", "--size", "64x36", "--frames", "4", "--save", "none", "--no-compare"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The demo settings: FXAA, colour correction, vignette and bloom, nothing else.
    const std::regex row("  (.{18}) .{22} +[0-9.]+ +([0-9.]+)%(?: +[0-9.]+)?");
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

// The rows of stats.csv, which holds no quoted field but the game's program.
std::vector<std::vector<std::string>> CsvRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = std::regex_replace(line, std::regex("\"[^\"]*\""), "quoted");
        std::vector<std::string> fields;
        std::istringstream cells(line + ",");
        for (std::string field; std::getline(cells, field, ',');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// The mod's GPU timers against the tool's own figures, every effect on, on both paths: each
// effect's timer figure within a factor of 1.5 of the tool's time for it (its programs together).
TEST_F(PreviewTool, TheModsTimerFiguresAgreeWithTheToolsOwnOnBothPaths)
{
    struct Case {
        const char* fastPath;
        std::vector<std::string> effects;
    };
    const Case cases[] = {
        {"0",
            {"FXAA", "Depth of field", "Bloom", "Sharpen", "Colour correction", "Vignette", "Emboss",
                "Trails"}},
        {"1", {"FXAA", "Depth of field", "Bloom", "Per-pixel (fast)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Misc/FastPath=") + c.fastPath);
        const std::string settings = folder / "every.ini";
        test::WriteFile(settings,
            std::string(
                "[Bloom]\nEnable=1\n[ColorCorrection]\nEnable=1\n[Fxaa]\nEnable=1\n[DOF]\nEnable=1\n") +
                "[Vignette]\nEnable=1\n[Emboss]\nEnable=1\n[Sharpen]\nEnable=1\n" +
                "[Misc]\nTrails=1\nAnisotropy=0\nFastPath=" + c.fastPath + "\n");
        // Past the first 60 frames timed, whose first compiles the drawing code: the log's last
        // figures are of steady frames.
        const test::ProgramResult result = Preview({"--settings", settings, "--stats", "--size", "640x360",
            "--frames", "125", "--save", "none", "--no-compare"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::vector<std::string>> rows = CsvRows(test::ReadFile(out + "/stats.csv"));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], (std::vector<std::string>{"effect", "program", "ms", "share", "timer_ms"}));
        std::map<std::string, double> tool, timer;
        for (size_t i = 1; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 5u) << i;
            tool[rows[i][0]] += atof(rows[i][2].c_str());
            if (!rows[i][4].empty()) timer[rows[i][0]] = atof(rows[i][4].c_str());
        }
        EXPECT_GT(timer["the game"], 0.0) << result.out;
        for (const std::string& effect : c.effects) {
            ASSERT_GT(tool[effect], 0.0) << effect << "\n" << result.out;
            const double ratio = timer[effect] / tool[effect];
            EXPECT_GT(ratio, 1 / 1.5) << effect << "\n" << result.out;
            EXPECT_LT(ratio, 1.5) << effect << "\n" << result.out;
        }
        // The run timed with Misc/Stats on; the settings it leaves say what the user's file said.
        EXPECT_EQ(IniValue(test::ReadFile(out + "/morvek.Lumenvista.ini"), "Misc", "Stats"), "0");
    }
}

// The speed blur's work is measured apart from the game's, as a row of its own: present while it
// draws, costing more with more layers and about what a full-screen draw costs per layer; absent
// while it draws nothing (standing still) or is off (the game then draws its own speed effect,
// which is the game's work).
TEST_F(PreviewTool, StatsGiveTheSpeedBlurARowOfItsOwnWhileItDraws)
{
    const struct {
        const char* speedFX;
        const char* speed;
        bool row;
    } cases[] = {{"1", "1.0", true}, {"1", "0.6", true}, {"1", "0", false}, {"0", "1.0", false}};
    std::map<std::string, double> blur; // by speed
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Misc/SpeedFX=") + c.speedFX + ", speed " + c.speed);
        test::WriteFile(
            folder / "blur.ini", std::string("[Vignette]\nEnable=1\n[Misc]\nSpeedFX=") + c.speedFX + "\n");
        test::WriteFile(folder / "drive.txt", std::string("at 0: vehicle 0\nat 0: speed ") + c.speed + "\n");
        const test::ProgramResult result =
            Preview({"--settings", folder / "blur.ini", "--script", folder / "drive.txt", "--stats", "--size",
                "320x180", "--frames", "30", "--save", "none", "--no-compare"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::map<std::string, double> tool;
        double share = 0;
        const std::vector<std::vector<std::string>> rows = CsvRows(test::ReadFile(out + "/stats.csv"));
        for (size_t i = 1; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 5u) << i;
            tool[rows[i][0]] += atof(rows[i][2].c_str());
            share += atof(rows[i][3].c_str());
        }
        EXPECT_NEAR(share, 100.0, 0.5) << result.out;
        ASSERT_GT(tool["Vignette"], 0.0) << result.out;
        EXPECT_EQ(tool.count("Speed blur"), c.row ? 1u : 0u) << result.out;
        if (!c.row) continue;
        EXPECT_NE(result.out.find("  Speed blur "), std::string::npos) << result.out;
        const double perDraw = tool["Speed blur"] / tool["Vignette"];
        EXPECT_GT(perDraw, 0.1) << result.out;
        EXPECT_LT(perDraw, 10.0) << result.out;
        blur[c.speed] = tool["Speed blur"];
    }
    // Five layers at full speed, one at 0.6.
    EXPECT_GT(blur["1.0"], 1.5 * blur["0.6"]);
}

// Programs the mod makes after its start (Sharpen's, the fast path's per-pixel ones) are named
// by the order its log gives them, whichever comes first.
TEST_F(PreviewTool, StatsNameTheProgramsMadeLaterFromTheLog)
{
    struct Case {
        const char* settings;
        const char* effect;
    };
    for (const Case& c : {Case{"[Sharpen]\nEnable=1\n[Vignette]\nEnable=1\n", "Sharpen"},
             Case{"[Sharpen]\nEnable=1\n[Vignette]\nEnable=1\n[Misc]\nFastPath=1\n", "Per-pixel (fast)"}}) {
        SCOPED_TRACE(c.settings);
        const std::string settings = folder / "stats.ini";
        test::WriteFile(settings, c.settings);
        const test::ProgramResult result = Preview({"--stats", "--settings", settings, "--size", "64x36",
            "--frames", "4", "--save", "none", "--no-compare"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("  " + std::string(c.effect) + " "), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("  other "), std::string::npos) << result.out;
    }
}

TEST_F(PreviewTool, WithoutTheModItWritesOnlyFrames)
{
    const test::ProgramResult result = Preview({"--no-mod", "--size", "32x32", "--frames", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Of 3 frames the default list keeps the first and the last. The exact comparison also shows
    // that there is no log, no settings file and no before-after.png.
    EXPECT_EQ(Names(out), (std::set<std::string>{"frame-0000.png", "frame-0002.png"}));
    EXPECT_NE(result.out.find("without the mod"), std::string::npos) << result.out;
}

// ---- The README beside the tools ----

std::string Squeezed(std::string text)
{
    // Drops backticks and turns any run of spaces or line breaks into one space, so that text from
    // --help and from the README can be compared without regard to markup and wrapping.
    text = std::regex_replace(text, std::regex("`"), "");
    text = std::regex_replace(text, std::regex("\\s+"), " ");
    // Text with nothing but spaces gives "", which stands for "no default" in both lists.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Option name to its default, as --help gives it in brackets at the end of the option's text
// ("" for none).
std::map<std::string, std::string> HelpOptions(const std::string& help)
{
    // An option line has two spaces, the option, perhaps one word for its value, and then its
    // text. A line that goes on with the text has 20 spaces in front; this has to change if the
    // layout of --help does.
    const std::regex start("^  (--[a-z-]+)(?: [A-Za-z]+)? +(.*)$"), more("^ {20}(.*)$");
    std::map<std::string, std::string> texts;
    std::string current;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, start)) {
            current = match[1].str();
            texts[current] = match[2].str();
        } else if (!current.empty() && std::regex_match(line, match, more)) {
            // Joined with a space, so a default in brackets that is wrapped over two lines is
            // whole again.
            texts[current] += " " + match[1].str();
        } else {
            // Any other line ends the option, so an indented example further down is not added to
            // the last option's text.
            current.clear();
        }
    }
    std::map<std::string, std::string> defaults;
    for (const auto& [name, text] : texts) {
        const std::string squeezed = Squeezed(text);
        // The last `[` is the one that counts, so brackets earlier in the text are left alone. For
        // `a [90]`, 6 characters with the bracket at 2, substr(3, 2) gives `90`.
        const size_t open = squeezed.rfind('[');
        defaults[name] = squeezed.back() == ']' && open != std::string::npos
            ? squeezed.substr(open + 1, squeezed.size() - open - 2)
            : "";
    }
    return defaults;
}

// Option name to its default, from the option table of the README's preview tool section.
std::map<std::string, std::string> ReadmeOptions(const std::string& readme)
{
    // The section runs from its heading to the next heading of any level. The second search starts
    // one character later, or it would find this same heading; if no heading follows, the rest of
    // the file is taken.
    const size_t section = readme.find("\n## The preview tool\n");
    const std::string text = readme.substr(section, readme.find("\n#", section + 1) - section);
    const std::regex row("^\\| `(--[a-z-]+)[^`]*` \\|[^|]*\\|(.*)\\|$");
    std::map<std::string, std::string> defaults;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        // The first cell gives the option without its value, the middle cell is ignored and the
        // last is the default. The table's head and its line of dashes do not begin with a
        // backticked option, so they are skipped.
        if (std::regex_match(line, match, row)) defaults[match[1].str()] = Squeezed(match[2].str());
    }
    return defaults;
}

// Every option of --help has a row in the README with the same default, and every row an option.
TEST_F(PreviewTool, TheReadmeListsTheOptionsOfHelp)
{
    const test::ProgramResult help = Preview({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: lumenvista-preview", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("at 10: hold menu"), std::string::npos) << help.out;
    const std::map<std::string, std::string> inHelp = HelpOptions(help.out);
    const std::map<std::string, std::string> inReadme =
        ReadmeOptions(test::ReadFile(LV_SOURCE_DIR "/README.md"));
    // If the layout changed and HelpOptions found little or nothing, the loops below would have
    // nothing to compare and would pass. This lower limit prevents that.
    EXPECT_GE(inHelp.size(), 15u) << help.out;
    for (const auto& [name, fallback] : inHelp) {
        const auto row = inReadme.find(name);
        if (row == inReadme.end()) {
            ADD_FAILURE() << name << " is in --help but has no row in the README";
            // Goes on after a missing row, so one run of the test names everything that is
            // missing.
            continue;
        }
        EXPECT_EQ(row->second, fallback) << name << ": the README's default differs from --help's";
    }
    // The other direction: a row left in the README for an option that is gone.
    for (const auto& row : inReadme)
        EXPECT_EQ(inHelp.count(row.first), 1u) << row.first << " has a README row but is not in --help";
    // Each is an option the tool takes.
    for (const auto& option : inHelp) {
        Options options;
        // The "1" serves as a value for the options that take one. For others it may be a mistake
        // or a bad value, so the result of parsing is ignored and just the words "unknown option"
        // count as a failure.
        std::vector<std::string> words = {"lumenvista-preview", option.first, "1"};
        char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
        std::string error;
        ParseOptions(3, argv, options, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << option.first;
    }
}

// The lumenvista script's commands, as its --help lists them, are the README's.
TEST_F(PreviewTool, TheReadmeNamesTheCommandsOfTheScript)
{
    const test::ProgramResult usage = test::Run({LV_SOURCE_DIR "/lumenvista", "--help"}, folder);
    EXPECT_EQ(usage.exitCode, 0);
    std::set<std::string> commands;
    const std::regex listed("\n  ([a-z]+) ");
    for (auto it = std::sregex_iterator(usage.out.begin(), usage.out.end(), listed);
         it != std::sregex_iterator(); ++it)
        commands.insert((*it)[1].str());
    EXPECT_GE(commands.size(), 8u) << usage.out;
    const std::string readme = test::ReadFile(LV_SOURCE_DIR "/README.md");
    std::set<std::string> named;
    const std::regex command("\\./lumenvista ([a-z]+)");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), command); it != std::sregex_iterator();
         ++it)
        named.insert((*it)[1].str());
    EXPECT_EQ(named, commands) << usage.out;

    // The number of build jobs: a wrong one stops the script before any command (here one that
    // builds nothing, so that a script that does not check it builds nothing either).
    for (const char* jobs : {"0", "many", "-2"}) {
        const test::ProgramResult result = test::Run({"/usr/bin/env", std::string("LUMENVISTA_JOBS=") + jobs,
                                                         LV_SOURCE_DIR "/lumenvista", "no-such-command"},
            folder);
        EXPECT_EQ(result.exitCode, 2) << jobs;
        EXPECT_NE(result.err.find(std::string("LUMENVISTA_JOBS=") + jobs + ": give the number of build jobs"),
            std::string::npos)
            << result.err;
    }
}

} // namespace
