// lumenvista-play as a user runs it. Without a display it says so. In a virtual display (Xvfb),
// key presses sent by xdotool open the menu, turn bloom on and save; the screenshot shows the
// frame the preview tool renders for the saved settings; the frame without the mod runs in step;
// the window closes cleanly on its close button and on SIGINT. And the cost line's text.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "images.h"
#include "ini_store.h"
#include "stats_table.h"
#include "test_support.h"
#include "x_close_window.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Generous: the test machine may be busy; nothing waits this long when all is well.
constexpr auto kDeadline = std::chrono::seconds(120);
constexpr int kWidth = 320, kHeight = 180;

// Polls until `done` or the deadline; false at the deadline.
template <class Done> bool WaitFor(Done done)
{
    for (const Clock::time_point end = Clock::now() + kDeadline; Clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Started with standard output and error into files, and fd 3 from `fd3` when given, in a process
// group of its own, so that ending it ends whatever it started too.
pid_t Spawn(
    const std::vector<std::string>& arguments, const std::string& out, const std::string& err, int fd3 = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Kills what Spawn started, with all it started, and reaps it.
void KillGroup(pid_t pid)
{
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The exit code; -1 when it was killed by a signal, or did not end by the deadline (it is then
// killed). Whatever it started and left behind is killed either way.
int WaitExit(pid_t pid)
{
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
        KillGroup(pid);
        return -1;
    }
    kill(-pid, SIGKILL);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const std::string stat = test::ReadFile(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        int ppid = 0;
        if (close != std::string::npos && sscanf(stat.c_str() + close + 1, " %*c %d", &ppid) == 1 &&
            ppid == parent)
            children.push_back(std::stoi(name));
    }
    return children;
}

// Xvfb on a display number of its choosing, which it writes to fd 3 once it takes clients. It must
// not reset when its last client leaves (SDL opens a display once just to see that it can).
class VirtualDisplay {
public:
    explicit VirtualDisplay(const test::Folder& folder)
    {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ =
            Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"},
                folder / "xvfb.out", folder / "xvfb.err", ready[1]);
        close(ready[1]);
        // It writes the number and then a newline: closing the pipe before the newline ends it.
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        const int waitMs = static_cast<int>(kDeadline / std::chrono::milliseconds(1));
        for (char c = 0; pid_ > 0 && c != '\n' && poll(&wait, 1, waitMs) == 1 && read(ready[0], &c, 1) == 1;)
            number += c;
        if (!number.empty() && number.back() == '\n') name_ = ":" + std::to_string(atoi(number.c_str()));
        close(ready[0]);
    }
    ~VirtualDisplay()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        WaitExit(pid_);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; } // empty: it did not start

private:
    pid_t pid_ = -1;
    std::string name_;
};

std::string IniValue(const std::string& path, const std::string& section, const std::string& key)
{
    IniDocument document;
    std::string error;
    const std::string* value =
        LoadIniFile(path, document, error) ? FindIniValue(document, section, key) : nullptr;
    return value != nullptr ? *value : "";
}

// Peak signal-to-noise ratio of the colour channels over a rectangle of two pictures.
double Psnr(const Image& a, const Image& b, int x0, int y0, int width, int height)
{
    double squares = 0;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const double d = a.pixels[(static_cast<size_t>(y) * a.width + x) * 4 + c] -
                    b.pixels[(static_cast<size_t>(y) * b.width + x) * 4 + c];
                squares += d * d;
            }
        }
    }
    const double mean = squares / (3.0 * width * height);
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

Image ReadPicture(const std::string& path)
{
    Image image;
    std::string error;
    EXPECT_TRUE(LoadPng(path, "a picture", image, error)) << error;
    return image;
}

class PlayWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        ASSERT_FALSE(display.name().empty()) << test::ReadFile(folder / "xvfb.err");
        // Everything started from here (the window, xdotool) uses the virtual display.
        setenv("DISPLAY", display.name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override
    {
        if (play > 0) KillGroup(play);
    }

    // Starts the window and waits until it runs its frames and can take keys.
    void Start(std::vector<std::string> options)
    {
        options.insert(options.begin(), LV_PLAY);
        for (const char* option : {"--size", "320x180", "--out"}) options.emplace_back(option);
        options.push_back(out);
        play = Spawn(options, folder / "play.out", folder / "play.err");
        ASSERT_GT(play, 0);
        ASSERT_TRUE(WaitFor([&] { return Output().find(", running\n") != std::string::npos; }))
            << Output() << test::ReadFile(folder / "play.err") << test::ReadFile(folder / "xvfb.err");
        ASSERT_TRUE(WaitFor([&] {
            window = Xdotool({"search", "--name", "^Lumenvista play$"});
            return !window.empty();
        }));
        window = window.substr(0, window.find('\n'));
        Xdotool({"windowfocus", "--sync", window});
    }

    std::string Xdotool(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), "xdotool");
        const pid_t pid = Spawn(arguments, folder / "xdotool.out", folder / "xdotool.err");
        WaitExit(pid);
        return test::ReadFile(folder / "xdotool.out");
    }

    // A tap of a key, then time for the menu, which takes one step per 200 ms.
    void Press(const std::string& key) const
    {
        Xdotool({"keydown", key});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Xdotool({"keyup", key});
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }

    // The screenshot key; the frame number of the file it wrote.
    int Screenshot()
    {
        const size_t before = Output().size();
        Press("p");
        const std::regex wrote("wrote .*play-([0-9]{4})\\.png");
        std::smatch match;
        EXPECT_TRUE(WaitFor([&] {
            const std::string text = Output().substr(before);
            return std::regex_search(text, match, wrote);
        })) << Output();
        const std::string text = Output().substr(before);
        return std::regex_search(text, match, wrote) ? std::stoi(match[1]) : -1;
    }

    void PressCloseButton() const
    {
        EXPECT_TRUE(SendCloseMessage(display.name().c_str(), std::stoul(window)));
    }

    // Ends cleanly: exit code 0, the mod's log in the output folder, no staging folder left.
    void ExpectCleanEnd()
    {
        EXPECT_EQ(WaitExit(play), 0) << Output() << test::ReadFile(folder / "play.err");
        play = -1;
        EXPECT_TRUE(fs::exists(out + "/morvek.Lumenvista.log"));
        for (const auto& entry : fs::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
    }

    // The preview tool's frame `frame` for the same screen, in its own output folder.
    Image PreviewFrame(const std::string& name, int frame, std::vector<std::string> options) const
    {
        for (const std::string& option : {std::string("--size"), std::string("320x180"),
                 std::string("--frames"), std::to_string(frame + 1), std::string("--save"),
                 std::string("last"), std::string("--no-compare"), std::string("--out"), folder / name})
            options.push_back(option);
        options.insert(options.begin(), LV_LAUNCHER);
        const test::ProgramResult result = test::Run(options, folder);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        char file[32];
        snprintf(file, sizeof file, "/frame-%04d.png", frame);
        return ReadPicture(folder / name + file);
    }

    std::string Output() const { return test::ReadFile(folder / "play.out"); }

    test::Folder folder;
    VirtualDisplay display{folder};
    const std::string out = folder / "out";
    pid_t play = -1;
    std::string window; // its X id, in decimal
};

TEST_F(PlayWindow, TheMenuTurnsBloomOnAndSavesAndTheScreenshotShowsThePreviewsFrame)
{
    // The demo settings with bloom off.
    std::string settings = test::ReadFile(LV_DEMO_SETTINGS);
    const size_t bloom = settings.find("Enable=1", settings.find("[Bloom]"));
    ASSERT_NE(bloom, std::string::npos);
    settings.replace(bloom, 8, "Enable=0");
    // Named through a link, as the preview tool's save-back rules are tested.
    const std::string real = folder / "real.ini", mine = folder / "my.ini";
    test::WriteFile(real, settings);
    chmod(real.c_str(), 0600);
    fs::create_symlink(real, mine);

    Start({"--settings", mine});
    if (HasFatalFailure()) return;
    // Bloom is the main page's third row; its page opens on the header, Enable below it; back to
    // the header, to the main page, up from its first row to "Save Config", and close.
    for (const char* key :
        {"m", "Down", "Down", "equal", "Down", "equal", "Up", "minus", "Up", "equal", "Escape"})
        Press(key);
    EXPECT_TRUE(WaitFor([&] { return IniValue(mine, "Bloom", "Enable") == "1"; }))
        << Output() << test::ReadFile(mine);
    EXPECT_NE(
        Output().find("Save Config: the saved settings were copied to '" + mine + "'"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(mine));
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(IniValue(out + "/morvek.Lumenvista.ini", "Bloom", "Enable"), "1");
    const int frame = Screenshot();
    ASSERT_GE(frame, 0);
    PressCloseButton();
    ExpectCleanEnd();

    char name[32];
    snprintf(name, sizeof name, "/play-%04d.png", frame);
    const Image shot = ReadPicture(out + name);
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_GT(shot.height, kHeight); // the status bar under the frame
    const Image saved = PreviewFrame("saved", frame, {"--settings", mine});
    test::WriteFile(folder / "off.ini", settings);
    const Image off = PreviewFrame("off", frame, {"--settings", folder / "off.ini"});
    // The same frame but for the HUD's clock, which shows the window's real time.
    const double same = Psnr(shot, saved, 0, 0, kWidth, kHeight);
    EXPECT_GT(same, 30.0);
    EXPECT_GT(same, Psnr(shot, off, 0, 0, kWidth, kHeight) + 3.0);
}

TEST_F(PlayWindow, TheFrameWithoutTheModRunsInStepAndSigintClosesTheWindow)
{
    Start({});
    if (HasFatalFailure()) return;
    Press("b"); // the frame without the mod on the left, with it on the right
    const int frame = Screenshot();
    ASSERT_GE(frame, 0);
    kill(play, SIGINT);
    ExpectCleanEnd();
    EXPECT_NE(Output().find("the mod's log: "), std::string::npos);

    char name[32];
    snprintf(name, sizeof name, "/play-%04d.png", frame);
    const Image shot = ReadPicture(out + name);
    ASSERT_EQ(shot.width, kWidth);
    const Image without = PreviewFrame("without", frame, {"--no-mod"});
    const Image with = PreviewFrame("with", frame, {});
    // The left half (short of the divider) is the game alone, the right half the demo's effects;
    // the HUD's clock is in the right half's top.
    const int half = kWidth / 2;
    const double left = Psnr(shot, without, 0, 0, half - 1, kHeight);
    EXPECT_GT(left, 30.0);
    EXPECT_GT(left, Psnr(shot, with, 0, 0, half - 1, kHeight) + 3.0);
    const int below = kHeight / 4;
    const double right = Psnr(shot, with, half + 1, below, half - 1, kHeight - below);
    EXPECT_GT(right, 30.0);
    EXPECT_GT(right, Psnr(shot, without, half + 1, below, half - 1, kHeight - below) + 3.0);
}

TEST_F(PlayWindow, AHungGameWithoutTheModLeavesTheWindowRunningAndClosing)
{
    Start({});
    if (HasFatalFailure()) return;
    const std::vector<pid_t> children = ChildrenOf(play);
    ASSERT_EQ(children.size(), 1u);
    kill(children[0], SIGSTOP);
    Press("b");
    EXPECT_TRUE(WaitFor([&] {
        return test::ReadFile(folder / "play.err")
                   .find("lumenvista-play: the game without the mod did not answer within 30 s; the frame "
                         "without the mod is off") != std::string::npos;
    })) << test::ReadFile(folder / "play.err");
    EXPECT_GE(Screenshot(), 0);
    PressCloseButton();
    ExpectCleanEnd();
}

// The commands of the README's fenced examples, in order, that run the preview tool or the play
// window, with the other lines of their example (a copy, say); the other commands (test, package)
// are left out.
std::vector<std::vector<std::string>> ReadmeExamples()
{
    std::vector<std::vector<std::string>> examples;
    std::istringstream lines(test::ReadFile(LV_SOURCE_DIR "/README.md"));
    std::vector<std::string> example;
    bool fenced = false, runsATool = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("```", 0) == 0) {
            if (fenced && runsATool) examples.push_back(example);
            fenced = !fenced;
            example.clear();
            runsATool = false;
            continue;
        }
        if (!fenced) continue;
        const bool tool =
            line.rfind("./lumenvista preview", 0) == 0 || line.rfind("./lumenvista play", 0) == 0;
        runsATool = runsATool || tool;
        if (tool || line.rfind("./lumenvista", 0) != 0) example.push_back(line);
    }
    return examples;
}

TEST_F(PlayWindow, TheReadmesExamplesRunAsWritten)
{
    // A folder that looks like the repository, with a lumenvista that runs the tools as built.
    const std::string root = folder / "repository";
    fs::create_directory(root);
    for (const char* name : {"desktop", "shaders"})
        fs::create_symlink(LV_SOURCE_DIR "/" + std::string(name), root + "/" + name);
    test::WriteFile(root + "/lumenvista",
        std::string("#!/bin/sh\ncase \"$1\" in\n") + "preview) shift; exec '" LV_LAUNCHER "' \"$@\" ;;\n" +
            "play) shift; exec '" LV_PLAY "' \"$@\" ;;\n" + "esac\nexit 3\n");
    fs::permissions(root + "/lumenvista", fs::perms::owner_all);
    const std::vector<std::vector<std::string>> examples = ReadmeExamples();
    ASSERT_GE(examples.size(), 2u);
    for (const std::vector<std::string>& example : examples) {
        for (const std::string& line : example) {
            const std::vector<std::string> shell = {"/bin/sh", "-c", "cd '" + root + "' && exec " + line};
            if (line.rfind("./lumenvista play", 0) != 0) {
                const pid_t pid = Spawn(shell, folder / "example.out", folder / "example.err");
                EXPECT_EQ(WaitExit(pid), 0) << line << "\n" << test::ReadFile(folder / "example.err");
                continue;
            }
            // The window runs until it is closed.
            play = Spawn(shell, folder / "play.out", folder / "play.err");
            EXPECT_TRUE(WaitFor([&] { return Output().find(", running\n") != std::string::npos; }))
                << line << "\n"
                << test::ReadFile(folder / "play.err");
            kill(play, SIGINT);
            EXPECT_EQ(WaitExit(play), 0) << line << "\n" << test::ReadFile(folder / "play.err");
            play = -1;
        }
    }
    // The bloom example turns bloom on in the settings it names.
    EXPECT_EQ(IniValue(root + "/my.ini", "Bloom", "Enable"), "1") << test::ReadFile(root + "/my.ini");
}

TEST(PlayWithoutDisplay, SaysSoAndFails)
{
    test::Folder folder;
    const test::ProgramResult result = test::Run(
        {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", LV_PLAY, "--out", folder / "out"}, folder);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("lumenvista-play: no display to open the window on"), std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(folder / "out"));
}

TEST(PlayCostLine, GivesEachEffectItsProgramsTogetherWithItsShare)
{
    // The game's work, then the mod's programs in the order it makes them: grading, FXAA, colour
    // correction, vignette, then bloom's three.
    const std::vector<double> milliseconds = {12.0, 0.0, 4.0, 0.0, 0.0, 2.0, 4.0, 2.0};
    EXPECT_EQ(StatsLine(milliseconds, 2),
        "render thread 12.0 ms: the game 6.0 (50%), FXAA 2.0 (17%), Bloom 4.0 (33%)");
    EXPECT_EQ(StatsLine({3.0}, 1), "render thread 3.0 ms: the game 3.0 (100%)");
}

} // namespace
