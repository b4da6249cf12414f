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
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "controls.h"
#include "images.h"
#include "ini_store.h"
#include "panel.h"
#include "stats_table.h"
#include "test_support.h"
#include "window.h"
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

    // Left of the split line (short of it) the frame with the mod, where its menu is; right of it
    // the game alone. The HUD's clock, at the top right, shows the window's real time.
    static void ExpectSplitAt(const Image& shot, const Image& with, const Image& without, int split)
    {
        ASSERT_EQ(shot.width, kWidth);
        const double left = Psnr(shot, with, 0, 0, split - 1, kHeight);
        EXPECT_GT(left, 30.0);
        EXPECT_GT(left, Psnr(shot, without, 0, 0, split - 1, kHeight) + 3.0);
        const int below = kHeight / 4, right = kWidth - split - 1;
        const double rightPart = Psnr(shot, without, split + 1, below, right, kHeight - below);
        EXPECT_GT(rightPart, 30.0);
        EXPECT_GT(rightPart, Psnr(shot, with, split + 1, below, right, kHeight - below) + 3.0);
    }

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

TEST_F(PlayWindow, APresetLoadsAndASaveLeavesItAsItIs)
{
    const std::string preset = LV_SOURCE_DIR "/desktop/presets/performance.ini";
    const std::string presetText = test::ReadFile(preset);
    Start({"--preset", "performance"});
    if (HasFatalFailure()) return;
    const int frame = Screenshot();
    ASSERT_GE(frame, 0);
    // FXAA off on its page (a save without a change writes nothing), back to the main page, up from
    // its first row to "Save Config", save.
    for (const char* key : {"m", "equal", "Down", "equal", "Up", "minus", "Up", "equal", "Escape"})
        Press(key);
    EXPECT_TRUE(WaitFor([&] { return Output().find("Save Config: the preset '") != std::string::npos; }))
        << Output();
    PressCloseButton();
    ExpectCleanEnd();
    EXPECT_EQ(test::ReadFile(preset), presetText);
    EXPECT_EQ(IniValue(out + "/morvek.Lumenvista.ini", "Misc", "FastPath"), "1");
    EXPECT_EQ(IniValue(out + "/morvek.Lumenvista.ini", "Fxaa", "Enable"), "0");

    char name[32];
    snprintf(name, sizeof name, "/play-%04d.png", frame);
    const Image shot = ReadPicture(out + name);
    const Image performance = PreviewFrame("performance", frame, {"--preset", "performance"});
    const Image demo = PreviewFrame("demo", frame, {});
    const double same = Psnr(shot, performance, 0, 0, kWidth, kHeight);
    EXPECT_GT(same, 30.0);
    EXPECT_GT(same, Psnr(shot, demo, 0, 0, kWidth, kHeight) + 3.0);
}

// The red channel alone over the frame below the HUD: the mean of red, and of green and blue.
std::pair<double, double> RedAndRest(const Image& shot)
{
    double red = 0, rest = 0;
    int count = 0;
    for (int y = kHeight / 4; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 4];
            red += p[0];
            rest += (p[1] + p[2]) / 2.0;
            ++count;
        }
    }
    return {red / count, rest / count};
}

// On either path: the demo's vignette draws with vignette.glsl; on the fast path emboss, when it is
// the one per-pixel effect on, draws with emboss.glsl, and colour correction and vignette together
// draw with the program the mod assembled from combined.glsl and their files' parts, vignette's
// last (in place where the framebuffer can be read: an effect that reads only its own pixel).
TEST_F(PlayWindow, AnEditedShaderShowsWithinASecondAndABrokenOneKeepsTheLastGoodLook)
{
    const std::string shaders = folder / "shaders";
    fs::create_directory(shaders);
    test::WriteFile(folder / "fast.ini", "[Fxaa]\nEnable=1\n[Emboss]\nEnable=1\n[Misc]\nFastPath=1\n");
    test::WriteFile(
        folder / "assembled.ini", "[ColorCorrection]\nEnable=1\n[Vignette]\nEnable=1\n[Misc]\nFastPath=1\n");
    const struct {
        const char* settings;
        const char* file;
        const char* output; // the line that gives the colour
        const char* red;    // the same with its red alone
        const char* effect; // the one that draws with the file
        int panelRow;       // its row on the panel
    } cases[] = {
        {LV_DEMO_SETTINGS, "vignette.glsl",
            "gl_FragColor = vec4(Effect(texture2D(Diffuse, v_TexCoord).rgb, v_TexCoord), 1.0);",
            "vec4 shown = vec4(Effect(texture2D(Diffuse, v_TexCoord).rgb, v_TexCoord), 1.0); "
            "gl_FragColor = vec4(shown.r, 0.0, 0.0, 1.0);",
            "Vignette", kPanelFirstEffectRow + 5},
        {"fast.ini", "emboss.glsl", "gl_FragColor = vec4(Effect(Source(v_TexCoord), v_TexCoord), 1.0);",
            "vec4 shown = vec4(Effect(Source(v_TexCoord), v_TexCoord), 1.0); "
            "gl_FragColor = vec4(shown.r, 0.0, 0.0, 1.0);",
            "Emboss", kPanelFirstEffectRow + 6},
        // Within the part the assembly takes, and in the frame it sets the parts into, which draws
        // with no effect of its own.
        {"assembled.ini", "vignette.glsl", "return color * clamp(1.0 - u_settings.x * distance2, 0.0, 1.0);",
            "return vec3((color * clamp(1.0 - u_settings.x * distance2, 0.0, 1.0)).r, 0.0, 0.0);", "Vignette",
            kPanelFirstEffectRow + 5},
        {"assembled.ini", "combined.glsl", "void main() { gl_FragColor = vec4(FRAME(v_TexCoord), 1.0); }",
            "void main() { vec4 shown = vec4(FRAME(v_TexCoord), 1.0); gl_FragColor = vec4(shown.r, 0.0, 0.0, "
            "1.0); }",
            nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        for (const auto& entry : fs::directory_iterator(LV_SOURCE_DIR "/shaders"))
            fs::copy_file(entry.path(), shaders + "/" + entry.path().filename().string(),
                fs::copy_options::overwrite_existing);
        const std::string path = shaders + "/" + c.file, shown = path; // the folder as given
        const std::string original = test::ReadFile(path);
        const size_t at = original.find(c.output);
        ASSERT_NE(at, std::string::npos);
        const int line = 1 +
            static_cast<int>(std::count(original.begin(), original.begin() + static_cast<long>(at), '\n'));
        const std::string settings = c.settings[0] == '/' ? c.settings : folder / c.settings;
        Start({"--shaders", shaders, "--settings", settings});
        if (HasFatalFailure()) return;
        const auto edit = [&](const std::string& replacement) {
            std::string text = original;
            text.replace(at, strlen(c.output), replacement);
            test::WriteFile(path, text);
        };

        // The red channel alone: what the line wrote, its red kept.
        size_t before = Output().size();
        edit(c.red);
        const Clock::time_point edited = Clock::now();
        ASSERT_TRUE(WaitFor([&] { return Output().find(shown + ": reloaded", before) != std::string::npos; }))
            << Output() << test::ReadFile(folder / "play.err");
        EXPECT_LT(Clock::now() - edited, std::chrono::seconds(1));
        int frame = Screenshot();
        char name[32];
        snprintf(name, sizeof name, "/play-%04d.png", frame);
        const Image reloaded = ReadPicture(out + name);
        EXPECT_GT(RedAndRest(reloaded).first, 20.0);
        EXPECT_LT(RedAndRest(reloaded).second, 2.0);

        // A syntax error on that line: its line in the file and the driver's message, on the
        // terminal and the status bar, and the red look stays.
        before = Output().size();
        edit("float broken = ;");
        const std::string marked = c.effect != nullptr
            ? std::string(" (") + c.effect + " marked \"shader error\" in the panel)"
            : "";
        ASSERT_TRUE(WaitFor([&] {
            return Output().find(shown + ": does not build; the last good one runs on" + marked + "\n",
                       before) != std::string::npos;
        })) << Output();
        EXPECT_NE(test::ReadFile(folder / "play.err")
                      .find("lumenvista-play: " + shown + ", line " + std::to_string(line) +
                          ": error: syntax error"),
            std::string::npos)
            << test::ReadFile(folder / "play.err");
        frame = Screenshot();
        snprintf(name, sizeof name, "/play-%04d.png", frame);
        const Image broken = ReadPicture(out + name);
        EXPECT_LT(RedAndRest(broken).second, 2.0);
        // The error's rows on the status bar, under the frame.
        EXPECT_GT(broken.height, reloaded.height);
        // The panel's row of the effect in the colour of a broken one, its others not.
        Press("Tab");
        frame = Screenshot();
        snprintf(name, sizeof name, "/play-%04d.png", frame);
        const Image panel = ReadPicture(out + name);
        for (int row = kPanelFirstEffectRow; row < kPanelFirstSettingRow - 1; ++row) {
            int marked = 0;
            for (int y = row * kPanelLineHeight; y < (row + 1) * kPanelLineHeight; ++y) {
                for (int x = 0; x < panel.width; ++x) {
                    const uint8_t* pixel = &panel.pixels[(static_cast<size_t>(y) * panel.width + x) * 4];
                    marked +=
                        pixel[0] > 220 && pixel[1] > 90 && pixel[1] < 135 && pixel[2] > 75 && pixel[2] < 115;
                }
            }
            EXPECT_EQ(marked > 20, row == c.panelRow) << "row " << row << ": " << marked;
        }
        PressCloseButton();
        ExpectCleanEnd();
    }
}

TEST_F(PlayWindow, SaveAsWritesANewFileAndSaveConfigWritesItFromThenOn)
{
    const std::string preset = LV_SOURCE_DIR "/desktop/presets/subtle.ini";
    const std::string presetText = test::ReadFile(preset);
    const std::string mine = folder / "mine";
    Start({"--preset", "subtle"});
    if (HasFatalFailure()) return;
    // The name typed once the window asks for it.
    const auto saveAs = [&](const std::string& name) {
        const size_t before = Output().size();
        Press("ctrl+s");
        ASSERT_TRUE(WaitFor([&] { return Output().find("save as: type", before) != std::string::npos; }));
        Xdotool({"type", "--delay", "20", name});
        Press("Return");
    };
    // FXAA off in the menu, not saved; then saved as a file of its own.
    for (const char* key : {"m", "equal", "Down", "equal", "Escape"}) Press(key);
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the last taps' turn, on a busy machine
    saveAs(mine);
    EXPECT_TRUE(WaitFor([&] { return Output().find("saved as '" + mine + ".ini'") != std::string::npos; }))
        << Output();
    EXPECT_EQ(IniValue(mine + ".ini", "Fxaa", "Enable"), "0");
    EXPECT_EQ(IniValue(mine + ".ini", "Vignette", "Enable"), "1"); // the rest of the preset
    // FXAA on again (the menu opens where it was closed) and "Save Config": into the new file.
    for (const char* key : {"m", "equal", "Up", "minus", "Up", "equal", "Escape"}) Press(key);
    EXPECT_TRUE(WaitFor([&] { return IniValue(mine + ".ini", "Fxaa", "Enable") == "1"; })) << Output();
    // A name that is taken is refused.
    saveAs(mine + ".ini");
    EXPECT_TRUE(WaitFor([&] { return Output().find("is there already") != std::string::npos; })) << Output();
    // Nothing is left unsaved: the window closes without asking.
    PressCloseButton();
    ExpectCleanEnd();
    EXPECT_EQ(test::ReadFile(preset), presetText);
}

TEST_F(PlayWindow, APresetLoadsInTheWindowAsOneUndoableChangeAndOnlyASaveWritesIt)
{
    const std::string mine = folder / "my.ini";
    test::WriteFile(mine, test::ReadFile(LV_DEMO_SETTINGS));
    const std::string presets = LV_SOURCE_DIR "/desktop/presets/";
    const std::string nightDrive = test::ReadFile(presets + "night-drive.ini"),
                      subtle = test::ReadFile(presets + "subtle.ini");
    Start({"--settings", mine});
    if (HasFatalFailure()) return;
    const auto load = [&](const std::string& name, const std::string& answer) {
        const size_t before = Output().size();
        Press("ctrl+o");
        ASSERT_TRUE(WaitFor([&] {
            return Output().find("load preset: type its name (cinematic, night-drive, performance, subtle)",
                       before) != std::string::npos;
        })) << Output();
        Xdotool({"type", "--delay", "20", name});
        Press("Return");
        EXPECT_TRUE(WaitFor([&] { return Output().find(answer, before) != std::string::npos; })) << Output();
    };
    load("nope", "there is no preset 'nope'");
    load("night-drive", "loaded the preset night-drive");
    // Subtle names no bloom: bloom goes back to its defaults. Undone as one change.
    load("subtle", "loaded the preset subtle");
    Press("ctrl+z");
    const size_t before = Output().size();
    PressCloseButton();
    ASSERT_TRUE(WaitFor([&] {
        return Output().find("Enter saves them and closes", before) != std::string::npos;
    })) << Output();
    Xdotool({"key", "Return"}); // save and close
    ExpectCleanEnd();
    EXPECT_EQ(test::ReadFile(presets + "night-drive.ini"), nightDrive);
    EXPECT_EQ(test::ReadFile(presets + "subtle.ini"), subtle);
    const struct {
        const char *section, *key, *value;
    } expected[] = {
        {"Bloom", "Enable", "1"},
        {"Bloom", "Power", "2.000000"},
        {"Bloom", "BlurRadius", "3.000000"},
        {"ColorCorrection", "Saturation", "1.300000"},
        {"Vignette", "Power", "0.500000"},
        {"Misc", "Trails", "1"},
        {"Misc", "TrailsIntensity", "0.250000"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(IniValue(mine, e.section, e.key), e.value) << e.section << "/" << e.key << "\n"
                                                             << test::ReadFile(mine);
}

TEST_F(PlayWindow, ACloseWithSettingsNotSavedAsksFirst)
{
    const std::string mine = folder / "my.ini";
    test::WriteFile(mine, test::ReadFile(LV_DEMO_SETTINGS));
    Start({"--settings", mine});
    if (HasFatalFailure()) return;
    // FXAA off in the menu, not saved: the FXAA page opens on its header, Enable below it.
    for (const char* key : {"m", "equal", "Down", "equal", "Escape"}) Press(key);
    // The window asks on its status bar (and its standard output) and runs on until answered.
    const auto asked = [&](size_t from) {
        return WaitFor(
            [&] { return Output().find("Enter saves them and closes", from) != std::string::npos; });
    };
    size_t before = Output().size();
    PressCloseButton();
    ASSERT_TRUE(asked(before)) << Output();
    Press("Escape"); // go on
    EXPECT_EQ(waitpid(play, nullptr, WNOHANG), 0) << "it closed although asked to go on";
    EXPECT_EQ(IniValue(mine, "Fxaa", "Enable"), "1");
    before = Output().size();
    PressCloseButton();
    ASSERT_TRUE(asked(before)) << Output();
    Xdotool({"key", "Return"}); // save and close
    ExpectCleanEnd();
    EXPECT_EQ(IniValue(mine, "Fxaa", "Enable"), "0") << Output();
    EXPECT_NE(
        Output().find("Save Config: the saved settings were copied to '" + mine + "'"), std::string::npos)
        << Output();
}

TEST_F(PlayWindow, ThePanelSwitchesByNumberKeyTakesTypedValuesUndoesAndTheMenuGoesOnFromThem)
{
    // The demo settings: bloom on, its power 1.2.
    const std::string mine = folder / "my.ini";
    test::WriteFile(mine, test::ReadFile(LV_DEMO_SETTINGS));
    Start({"--settings", mine});
    if (HasFatalFailure()) return;
    // Wide enough for the panel beside the frame's left part: the frame at twice its size.
    Xdotool({"windowsize", "--sync", window, "640", "480"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Press("3"); // bloom off; its settings shown
    // Power is the Bloom page's sixth row.
    const int powerRow = kPanelFirstSettingRow + 5;
    Xdotool({"mousemove", "--window", window, std::to_string(640 - kPanelWidth / 2),
        std::to_string(powerRow * kPanelLineHeight + kPanelLineHeight / 2), "click", "1"});
    for (const char* value : {"5", "7"}) {
        Press("Return");
        Xdotool({"type", value});
        Press("Return");
    }
    Press("ctrl+z"); // back to 5
    // The menu opens on the panel's values: Bloom's page, down to Power, a tap of Add, closed.
    for (const char* key :
        {"m", "Down", "Down", "equal", "Down", "Down", "Down", "Down", "Down", "Down", "equal", "Escape"})
        Press(key);
    const size_t before = Output().size();
    PressCloseButton();
    ASSERT_TRUE(WaitFor([&] {
        return Output().find("Enter saves them and closes", before) != std::string::npos;
    })) << Output();
    Xdotool({"key", "Return"}); // save and close
    ExpectCleanEnd();
    EXPECT_EQ(IniValue(mine, "Bloom", "Enable"), "0") << test::ReadFile(mine);
    const float power = std::stof("0" + IniValue(mine, "Bloom", "Power"));
    EXPECT_GT(power, 5.0f) << test::ReadFile(mine);
    EXPECT_LT(power, 5.5f) << test::ReadFile(mine);
}

TEST_F(PlayWindow, TheFrameWithoutTheModRunsInStepAndSigintClosesTheWindow)
{
    Start({});
    if (HasFatalFailure()) return;
    Press("b"); // the frame with the mod left of the split line, at the middle, without it right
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
    ExpectSplitAt(shot, with, without, kWidth / 2);
}

TEST_F(PlayWindow, TheSplitLineFollowsTheMouse)
{
    Start({});
    if (HasFatalFailure()) return;
    Press("b");
    // Sized by hand, tall enough for the frame at its size above the status bar.
    Xdotool({"windowsize", "--sync", window, std::to_string(kWidth), "480"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Dragged from the middle to a quarter of the frame's width.
    Xdotool({"mousemove", "--window", window, std::to_string(kWidth / 2), std::to_string(kHeight / 2),
        "mousedown", "1", "mousemove", "--window", window, std::to_string(kWidth / 4),
        std::to_string(kHeight / 2), "mouseup", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int frame = Screenshot();
    ASSERT_GE(frame, 0);
    PressCloseButton();
    ExpectCleanEnd();
    char name[32];
    snprintf(name, sizeof name, "/play-%04d.png", frame);
    ExpectSplitAt(ReadPicture(out + name), PreviewFrame("with", frame, {}),
        PreviewFrame("without", frame, {"--no-mod"}), kWidth / 4);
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
                   .find("lumenvista-play: the game without the mod did not answer within 3 s; the frame "
                         "without the mod is off") != std::string::npos;
    })) << test::ReadFile(folder / "play.err");
    EXPECT_GE(Screenshot(), 0);
    PressCloseButton();
    ExpectCleanEnd();
}

// "Save Config" in the window writes the user's file only when the save landed and the file is as
// the window read it; otherwise it says why, and a lost save fails the window's run.
TEST_F(PlayWindow, ASaveThatFailsOrMeetsAHandEditLeavesTheUsersFile)
{
    // The demo settings with bloom off and every key, so that the mod's start saves nothing.
    std::string demo = test::ReadFile(LV_DEMO_SETTINGS);
    const size_t bloom = demo.find("Enable=1", demo.find("[Bloom]"));
    ASSERT_NE(bloom, std::string::npos);
    demo.replace(bloom, 8, "Enable=0");
    test::WriteFile(folder / "demo-off.ini", demo);
    const test::ProgramResult first =
        test::Run({LV_LAUNCHER, "--settings", folder / "demo-off.ini", "--size", "32x32", "--frames", "1",
                      "--no-compare", "--out", folder / "first"},
            folder);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string settings = test::ReadFile(folder / "first/morvek.Lumenvista.ini");
    const std::string edited = settings + "; edited by hand while the window runs\n";
    const std::string mine = folder / "my.ini";

    const struct {
        const char* name;
        bool fullDisk; // the output folder on a disk that the save does not fit on
        bool handEdit; // the user edits the file before the save
        int exitCode;
        std::string message;
    } cases[] = {
        {"the save fails", true, false, 1, "Save Config failed (SaveStore: cannot write "},
        {"the file was edited", false, true, 0,
            "Save Config: '" + mine +
                "' was changed during the run: it stays as it is, with those changes; "
                "they are kept in " +
                out + "/morvek.Lumenvista.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        fs::remove_all(out, error);
        std::unique_ptr<test::Tmpfs> disk;
        if (c.fullDisk) {
            disk = std::make_unique<test::Tmpfs>(out, "8k");
            if (!disk->mounted()) GTEST_SKIP() << disk->error();
        }
        test::WriteFile(mine, settings);
        Start({"--settings", mine});
        if (HasFatalFailure()) return;
        if (c.handEdit) test::WriteFile(mine, edited);
        // As in the test above: the Bloom page, Enable, back, up to "Save Config", close.
        for (const char* key :
            {"m", "Down", "Down", "equal", "Down", "equal", "Up", "minus", "Up", "equal", "Escape"})
            Press(key);
        EXPECT_TRUE(WaitFor([&] { return Output().find(c.message) != std::string::npos; }))
            << c.message << "\n"
            << Output() << test::ReadFile(folder / "play.err");
        PressCloseButton();
        EXPECT_EQ(WaitExit(play), c.exitCode) << test::ReadFile(folder / "play.err");
        play = -1;
        EXPECT_EQ(test::ReadFile(mine), c.handEdit ? edited : settings);
        if (c.fullDisk) {
            EXPECT_NE(test::ReadFile(folder / "play.err").find("the last Save Config failed (SaveStore: "),
                std::string::npos)
                << test::ReadFile(folder / "play.err");
        } else {
            EXPECT_EQ(IniValue(out + "/morvek.Lumenvista.ini", "Bloom", "Enable"), "1");
        }
        disk.reset();
    }
}

// Whether the process is gone: ended, or a zombie that its new parent has yet to reap.
bool Gone(pid_t pid)
{
    const std::string stat = test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close + 1, 3, " Z ") == 0;
}

std::set<std::string> StagingFolders(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".partial-") != std::string::npos) names.insert(name);
    }
    return names;
}

// Killed outright (SIGKILL, as a lost display or the system ends it), the window takes the game
// without the mod with it, stopped or not, and the next window removes its staging folder.
TEST_F(PlayWindow, AKilledWindowTakesItsChildAlongAndTheNextOneSweepsItsStaging)
{
    Start({});
    if (HasFatalFailure()) return;
    const std::vector<pid_t> children = ChildrenOf(play);
    ASSERT_EQ(children.size(), 1u);
    kill(children[0], SIGSTOP); // it would not see its requests end
    kill(play, SIGKILL);
    waitpid(play, nullptr, 0);
    play = -1;
    EXPECT_TRUE(WaitFor([&] { return Gone(children[0]); })) << "the game without the mod still runs";
    const std::set<std::string> killed = StagingFolders(folder.path());
    ASSERT_EQ(killed.size(), 1u);

    Start({});
    if (HasFatalFailure()) return;
    const std::set<std::string> now = StagingFolders(folder.path());
    EXPECT_EQ(now.size(), 1u);
    EXPECT_EQ(now.count(*killed.begin()), 0u);
    PressCloseButton();
    ExpectCleanEnd();
}

TEST_F(PlayWindow, WhileItWaitsForAHungGameWithoutTheModTheWindowStillCloses)
{
    Start({});
    if (HasFatalFailure()) return;
    const std::vector<pid_t> children = ChildrenOf(play);
    ASSERT_EQ(children.size(), 1u);
    kill(children[0], SIGSTOP);
    Xdotool({"key", "b"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // it waits for the child's frame now
    const Clock::time_point closed = Clock::now();
    PressCloseButton();
    ExpectCleanEnd();
    // Well within the frame's deadline: the close was taken while it waited.
    EXPECT_LT(Clock::now() - closed, std::chrono::milliseconds(2500));
    EXPECT_EQ(test::ReadFile(folder / "play.err").find("did not answer"), std::string::npos)
        << test::ReadFile(folder / "play.err");
}

// Every effect on, the speed blur too, on a picture that stays still, so that any two frames are
// alike.
TEST_F(PlayWindow, TheWindowResizesTheFrameScalesToFitAndEveryEffectHasItsCost)
{
    Image picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
            const bool lamp = (x - 200) * (x - 200) + (y - 60) * (y - 60) < 400;
            p[0] = static_cast<uint8_t>(lamp ? 255 : 40 + x / 2);
            p[1] = static_cast<uint8_t>(lamp ? 240 : 60 + y);
            p[2] = static_cast<uint8_t>(lamp ? 200 : 120);
            p[3] = 255;
        }
    }
    std::string error;
    ASSERT_TRUE(WritePng(folder / "still.png", picture, error)) << error;
    test::WriteFile(folder / "every.ini",
        "[Bloom]\nEnable=1\n[ColorCorrection]\nEnable=1\n[Fxaa]\nEnable=1\n[DOF]\nEnable=1\n"
        "[Vignette]\nEnable=1\n[Emboss]\nEnable=1\n[Sharpen]\nEnable=1\n[Misc]\nTrails=1\nSpeedFX=1\n");
    Start({"--image", folder / "still.png", "--settings", folder / "every.ini"});
    if (HasFatalFailure()) return;
    // In a car at 0.7: the speed blur's layers, none of them shaken.
    Xdotool({"key", "--delay", "50", "v", "Page_Up", "Page_Up", "Page_Up", "Page_Up", "Page_Up", "Page_Up",
        "Page_Up"});
    constexpr int kWide = 640, kTall = 400;
    // On the screen whole (a window beyond its edge cannot be read back).
    Xdotool({"windowmove", "--sync", window, "0", "0"});
    Xdotool({"windowsize", "--sync", window, std::to_string(kWide), std::to_string(kTall)});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // a cost line, and frames at the size
    const int frame = Screenshot();
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(CaptureWindow(display.name().c_str(), std::stoul(window), width, height, pixels));
    PressCloseButton();
    ExpectCleanEnd();
    ASSERT_EQ(width, kWide);
    ASSERT_EQ(height, kTall);
    char name[32];
    snprintf(name, sizeof name, "/play-%04d.png", frame);
    const Image shot = ReadPicture(out + name);

    // The status bar spans the bottom (its left margin is its grey); above it the frame, scaled to
    // fill the rest with its aspect, at the top, centred across, black beside it.
    const auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; };
    int barTop = 0;
    while (barTop < height && !(at(1, barTop)[0] == 0x20 && at(1, barTop)[1] == 0x20)) ++barTop;
    ASSERT_GT(barTop, kHeight);
    ASSERT_LT(barTop, height);
    const double scale = std::min(static_cast<double>(width) / kWidth, static_cast<double>(barTop) / kHeight);
    const int shownWidth = static_cast<int>(kWidth * scale), shownHeight = static_cast<int>(kHeight * scale);
    const int left = (width - shownWidth) / 2, top = 0;
    EXPECT_GT(scale, 1.5);
    EXPECT_LE(shownHeight, barTop);
    EXPECT_EQ(at(left / 2, barTop / 2)[0] + at(left / 2, barTop / 2)[1] + at(left / 2, barTop / 2)[2], 0);
    // Each pixel of the frame at its place, scaled.
    double squares = 0;
    int count = 0;
    for (int y = 2; y < kHeight - 2; ++y) {
        for (int x = 2; x < kWidth - 2; ++x) {
            const uint8_t* windowPixel =
                at(left + static_cast<int>((x + 0.5) * scale), top + static_cast<int>((y + 0.5) * scale));
            const uint8_t* framePixel = &shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 4];
            for (int c = 0; c < 3; ++c) squares += std::pow(windowPixel[c] - framePixel[c], 2.0);
            count += 3;
        }
    }
    EXPECT_GT(10.0 * std::log10(255.0 * 255.0 * count / std::max(squares, 1.0)), 25.0);

    // The cost of every effect, as it was last shown.
    const std::string output = Output();
    const size_t last = output.find("the last measurement: ");
    ASSERT_NE(last, std::string::npos) << output;
    const std::string measured = output.substr(last, output.find('\n', last) - last);
    for (const char* effect : {"FXAA", "Depth of field", "Bloom", "Colour correction", "Vignette", "Emboss",
             "Sharpen", "Trails", "Speed blur"})
        EXPECT_NE(measured.find(std::string(effect) + " "), std::string::npos) << effect << ": " << measured;
    // The window wraps the line onto as many rows as it needs, each within the bar.
    const std::string cost = measured.substr(measured.find("render thread"));
    const std::vector<std::string> rows = WrapStatusLine(cost, kWidth - 12);
    EXPECT_GE(rows.size(), 3u);
    std::string joined;
    for (const std::string& row : rows) {
        EXPECT_LE(LabelWidth(15.0f, row.c_str()), kWidth - 12) << row;
        joined += (joined.empty() ? "" : " ") + row;
    }
    EXPECT_EQ(joined, cost);
}

TEST(PlayTaps, KeepAboutASecondsWorthEachInAFrameOfItsOwnAStepApart)
{
    TapQueue taps;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(taps.Push(SDL_SCANCODE_DOWN), i < static_cast<int>(TapQueue::kMaxTaps));
    EXPECT_EQ(taps.size(), TapQueue::kMaxTaps);
    // Frames of 100 ms: the first tap at once, each other one a spacing after the one before.
    std::vector<uint32_t> tappedAt;
    for (uint32_t time = 100; time <= 3000; time += 100)
        if (!taps.Take(time).empty()) tappedAt.push_back(time);
    EXPECT_EQ(tappedAt, (std::vector<uint32_t>{100, 400, 700, 1000}));
    EXPECT_TRUE(taps.Push(SDL_SCANCODE_UP));
    EXPECT_EQ(taps.Take(3100), std::vector<SDL_Scancode>{SDL_SCANCODE_UP});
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
    EXPECT_EQ(StatsLine({milliseconds, 0.0, 2}),
        "render thread 12.0 ms: the game 6.0 (50%), FXAA 2.0 (17%), Bloom 4.0 (33%)");
    EXPECT_EQ(StatsLine({{3.0}, 0.0, 1}), "render thread 3.0 ms: the game 3.0 (100%)");
    // The speed blur's work, measured apart from the game's, comes last.
    EXPECT_EQ(StatsLine({milliseconds, 8.0, 2}),
        "render thread 16.0 ms: the game 6.0 (38%), FXAA 2.0 (12%), Bloom 4.0 (25%), Speed blur 4.0 (25%)");
}

} // namespace
