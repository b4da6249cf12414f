// Soak run of the real libLumenvista.so in the desktop world, with the render thread on: a seeded
// random touch script walks the settings menu through every page and item, holds Add and Minus,
// toggles effects and saves now and then, while the screen size, the speed blur's speed, the
// camera mode, cutscenes and the day/night balance change between frames. Afterwards the settings
// file must parse with every key, each menu value inside its item's bounds, and every log line
// must be whole and of a known form.
//
// Usage: lv_soak <frames> [--seed N] [--max-size N]. Exit code 0 when every check holds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "aml_standin.h"
#include "ini_store.h"
#include "log_lines.h"
#include "standin_game.h"
#include "test_support.h"

namespace {

// The widget ids the script gives the menu in its settings.
constexpr int kAdd = 62, kMinus = 63, kUp = 53, kDown = 52, kMenu = 70, kExitMenu = 55;
// The menu's wait between actions: at this frame time every frame may act.
constexpr uint32_t kFrameMs = 200;

// The menu's pages as its link rows open them: rows counted with the blank row 0.
struct Page {
    const char* name;
    int rows; // end - rowOffset
};
constexpr Page kPages[] = {{"FXAA", 6}, {"ColorCorrection", 8}, {"Bloom", 10}, {"DOF", 8}, {"Vignette", 5},
    {"Emboss", 6}, {"Sharpen", 4}, {"Misc", 6}};
constexpr int kMainRows = 10;
constexpr int kSaveRow = 9;

enum class Kind { Bool, Int, Float };

// Every setting the menu offers, with the bounds of its item.
struct Bounded {
    const char* section;
    const char* key;
    Kind kind;
    double minimum, maximum;
};
constexpr Bounded kMenuSettings[] = {
    {"Fxaa", "Enable", Kind::Bool, 0, 1},
    {"Fxaa", "MaxSpan", Kind::Float, 0, 16},
    {"Fxaa", "MulReduce", Kind::Float, 0, 32},
    {"Fxaa", "MinReduce", Kind::Float, 0, 256},
    {"ColorCorrection", "Enable", Kind::Bool, 0, 1},
    {"ColorCorrection", "Brightness", Kind::Float, -10, 10},
    {"ColorCorrection", "Saturation", Kind::Float, -10, 10},
    {"ColorCorrection", "Contrast", Kind::Float, -10, 10},
    {"ColorCorrection", "Gamma", Kind::Float, -10, 10},
    {"ColorCorrection", "Hue", Kind::Int, 0, 255},
    {"Bloom", "Enable", Kind::Bool, 0, 1},
    {"Bloom", "Debug", Kind::Bool, 0, 1},
    {"Bloom", "Darkness", Kind::Float, -5, 5},
    {"Bloom", "DarknessNightAdd", Kind::Float, -5, 5},
    {"Bloom", "Chroma", Kind::Float, 0, 10},
    {"Bloom", "Power", Kind::Float, 0, 20},
    {"Bloom", "BlurRadius", Kind::Float, 0, 20},
    {"Bloom", "BlurPasses", Kind::Int, 0, 10},
    {"DOF", "Enable", Kind::Bool, 0, 1},
    {"DOF", "OnlyOnCutscene", Kind::Bool, 0, 1},
    {"DOF", "BlurPasses", Kind::Int, 0, 10},
    {"DOF", "focusDistance", Kind::Float, 0, 5},
    {"DOF", "Near", Kind::Float, 0, 1},
    {"DOF", "Far", Kind::Float, 0, 1},
    {"Vignette", "Enable", Kind::Bool, 0, 1},
    {"Vignette", "Power", Kind::Float, 0, 10},
    {"Vignette", "Aspect", Kind::Float, 0, 10},
    {"Emboss", "Enable", Kind::Bool, 0, 1},
    {"Emboss", "Power", Kind::Float, 0, 2},
    {"Emboss", "Offset", Kind::Float, 0, 5},
    {"Emboss", "Angle", Kind::Float, 0, 360},
    {"Misc", "Anisotropy", Kind::Int, 0, 16},
    {"Misc", "Trails", Kind::Bool, 0, 1},
    {"Misc", "TrailsIntensity", Kind::Float, 0, 1},
    {"Misc", "FastPath", Kind::Bool, 0, 1},
    {"Sharpen", "Enable", Kind::Bool, 0, 1},
    {"Sharpen", "Strength", Kind::Float, 0, 1},
};
// Keys the menu does not offer; with the ones above, every key of the settings file.
const char* const kOtherKeys[][2] = {{"Misc", "SpeedFX"}, {"Menu", "Widget_Add"}, {"Menu", "Widget_Minus"},
    {"Menu", "Widget_Up"}, {"Menu", "Widget_Down"}, {"Menu", "Widget_Menu"}, {"Menu", "Widget_ExitMenu"}};
constexpr size_t kKeyCount = 44;
static_assert(
    sizeof kMenuSettings / sizeof kMenuSettings[0] + sizeof kOtherKeys / sizeof kOtherKeys[0] == kKeyCount);

int failures = 0;

void Fail(const std::string& what)
{
    ++failures;
    fprintf(stderr, "soak: FAILED: %s\n", what.c_str());
}

// The session: drives the game frame by frame, keeping the menu's page and cursor as the menu's
// rules move them, and changing the world between frames.
class Session {
public:
    Session(uint32_t seed, int frames, int maxSize)
        : random_(seed)
        , frames_(frames)
        , maxSize_(maxSize)
    {
    }

    bool Done() const { return frame_ >= frames_; }
    int SavesMade() const { return saves_; }

    // One frame holding `held`; the menu model follows what the menu does with it.
    void Step(std::vector<int> held)
    {
        if (Done()) return;
        Vary();
        GameStandInSetHeldWidgets(held.data(), static_cast<int>(held.size()));
        GameStandInRunFrames(1);
        ++frame_;
    }

    void Open()
    {
        if (open_) return;
        Step({kMenu});
        open_ = true;
    }

    void Close()
    {
        if (!open_) return;
        Step({kExitMenu});
        open_ = false;
    }

    // Moves the cursor to `row`, by Up or by Down at random.
    void MoveTo(int row)
    {
        const int rows = inPage_ ? kPages[page_].rows : kMainRows;
        const bool up = Chance(0.5);
        while (cursor_ != row && !Done()) {
            Step({up ? kUp : kDown});
            if (up) {
                cursor_ = cursor_ + 1 >= rows ? 1 : cursor_ + 1;
            } else {
                cursor_ = cursor_ - 1 <= 0 ? rows - 1 : cursor_ - 1;
            }
        }
    }

    void EnterPage(int page)
    {
        Open();
        if (inPage_) LeavePage();
        MoveTo(page + 1);
        Step({kAdd});
        inPage_ = true;
        page_ = page;
        cursor_ = 1;
    }

    void LeavePage()
    {
        MoveTo(1);
        Step({kMinus});
        inPage_ = false;
        cursor_ = 1;
    }

    void Save()
    {
        Open();
        if (inPage_) LeavePage();
        MoveTo(kSaveRow);
        Step({kAdd});
        ++saves_;
    }

    // Changes the item of `row`: Add, Minus or both held for a random span, or nothing held for
    // a frame so the hold timer stops.
    void ChangeRow(int row)
    {
        MoveTo(row);
        const int spans = Between(1, 3);
        for (int s = 0; s < spans; ++s) {
            const int choice = Between(0, 3);
            const std::vector<int> held = choice == 0 ? std::vector<int>{kAdd}
                : choice == 1                         ? std::vector<int>{kMinus}
                : choice == 2                         ? std::vector<int>{kAdd, kMinus}
                                                      : std::vector<int>{};
            const int frames = Between(1, 30);
            for (int f = 0; f < frames; ++f) Step(held);
        }
        Step({});
    }

    // A walk through every page and every item in a random order of pages, closing and
    // reopening the menu and saving now and then.
    void Round()
    {
        std::vector<int> order{0, 1, 2, 3, 4, 5, 6};
        std::shuffle(order.begin(), order.end(), random_);
        for (const int page : order) {
            EnterPage(page);
            std::vector<int> rows;
            for (int row = 2; row < kPages[page].rows; ++row) rows.push_back(row);
            std::shuffle(rows.begin(), rows.end(), random_);
            for (const int row : rows) ChangeRow(row);
            if (Chance(0.3)) Close();
            if (Chance(0.3)) Save();
            for (int idle = Between(0, 5); idle > 0; --idle) Step({});
        }
        Save();
        if (Chance(0.5)) Close();
    }

    int Frame() const { return frame_; }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void Vary()
    {
        if (Chance(0.03)) GameStandInSetScreenSize(Between(64, maxSize_), Between(64, maxSize_));
        if (Chance(0.02)) {
            const bool driving = Chance(0.6);
            GameStandInSetVehicle(driving, 0);
            GameStandInSetPlayerSpeed(driving ? (Chance(0.7) ? 1.5f : 0.3f) : 0.0f);
        }
        if (Chance(0.02)) GameStandInSetCameraMode(Between(0, 3));
        if (Chance(0.01)) GameStandInSetCutscene(Chance(0.5));
        if (Chance(0.02))
            GameStandInSetDayNightBalance(std::uniform_real_distribution<float>(0.0f, 1.0f)(random_));
    }

    std::mt19937 random_;
    int frames_, maxSize_;
    int frame_ = 0;
    int saves_ = 0;
    bool open_ = false, inPage_ = false;
    int page_ = 0, cursor_ = 1;
};

std::string Settings()
{
    char text[200];
    snprintf(text, sizeof text,
        "[Misc]\nSpeedFX=1\n[Menu]\nWidget_Add=%d\nWidget_Minus=%d\nWidget_Up=%d\nWidget_Down=%d\n"
        "Widget_Menu=%d\nWidget_ExitMenu=%d\n",
        kAdd, kMinus, kUp, kDown, kMenu, kExitMenu);
    return text;
}

void CheckSettings(const std::string& path)
{
    IniDocument document;
    std::string error;
    if (!LoadIniFile(path, document, error)) return Fail("the settings file does not read back: " + error);
    size_t keys = 0;
    for (const IniSection& section : document.sections) keys += section.keys.size();
    if (keys != kKeyCount) Fail("the settings file holds " + std::to_string(keys) + " keys");
    for (const auto& other : kOtherKeys) {
        if (FindIniValue(document, other[0], other[1]) == nullptr)
            Fail(std::string("missing ") + other[0] + "/" + other[1]);
    }
    for (const Bounded& setting : kMenuSettings) {
        const std::string name = std::string(setting.section) + "/" + setting.key;
        const std::string* text = FindIniValue(document, setting.section, setting.key);
        if (text == nullptr) {
            Fail("missing " + name);
            continue;
        }
        char* end = nullptr;
        const double value = setting.kind == Kind::Float
            ? strtod(text->c_str(), &end)
            : static_cast<double>(strtol(text->c_str(), &end, 10));
        // "%f" rounds to six decimals.
        const double slack = setting.kind == Kind::Float ? 1e-6 : 0.0;
        if (text->empty() || *end != '\0' || !std::isfinite(value) || value < setting.minimum - slack ||
            value > setting.maximum + slack)
            Fail(name + "=" + *text + " lies outside [" + std::to_string(setting.minimum) + ", " +
                std::to_string(setting.maximum) + "]");
    }
}

// Lines of known form only, each ended by a newline: the title first, then prefixed messages, or
// the driver's lines after a shader failure.
void CheckLog(const std::string& text)
{
    if (text.empty()) return Fail("the log is empty");
    if (text.back() != '\n') Fail("the log's last line is cut: " + text.substr(text.rfind('\n') + 1));
    std::vector<std::string> title;
    std::istringstream titleLines(testlog::Title());
    for (std::string line; std::getline(titleLines, line);) title.push_back(line);
    std::istringstream lines(text);
    bool driverLines = false;
    int number = 0;
    for (std::string line; std::getline(lines, line); ++number) {
        const bool prefixed = line.rfind("[INFO]: ", 0) == 0 || line.rfind("[ERROR]: ", 0) == 0;
        if (line + "\n" == testlog::Line(logtext::CompileFailed))
            driverLines = true;
        else if (prefixed)
            driverLines = false;
        const bool titleLine = number < static_cast<int>(title.size()) && line == title[number];
        if (!prefixed && !titleLine && !driverLines)
            Fail("log line " + std::to_string(number + 1) + " of no known form: " + line);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s <frames> [--seed N] [--max-size N]\n", argv[0]);
        return 2;
    }
    const int frames = atoi(argv[1]);
    uint32_t seed = std::random_device{}();
    int maxSize = 640;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--seed") == 0) seed = static_cast<uint32_t>(strtoul(argv[i + 1], nullptr, 10));
        if (strcmp(argv[i], "--max-size") == 0) maxSize = atoi(argv[i + 1]);
    }
    if (frames <= 0 || maxSize < 64) return 2;
    printf("soak: %d frames, seed %u, screen sizes 64..%d\n", frames, seed, maxSize);
    fflush(stdout);

    namespace fs = std::filesystem;
    const test::Folder folder;
    const std::string mods = folder / "mods", data = folder / "data/", log = folder / "log/",
                      config = folder / "config/";
    fs::create_directories(mods);
    fs::create_directories(data + "shaders");
    fs::create_directories(log);
    fs::create_directories(config);
    fs::create_symlink(LV_MOD, mods + "/libLumenvista.so");
    for (const auto& entry : fs::directory_iterator(LV_SHADERS)) {
        if (entry.path().extension() == ".glsl")
            fs::copy_file(entry.path(), data + "shaders/" + entry.path().filename().string());
    }
    const std::string iniPath = config + "morvek.Lumenvista.ini";
    test::WriteFile(iniPath, Settings());

    const AmlStandInOptions load{LV_GAME_STANDIN, mods.c_str(), data.c_str(), log.c_str(), config.c_str()};
    if (!AmlStandInLoad(&load)) {
        fprintf(stderr, "soak: the world did not load\n");
        return 3;
    }
    const GameStandInOptions options{std::min(maxSize, 320), std::min(maxSize, 240), true, false};
    if (!GameStandInStart(&options)) return 4;
    GameStandInSetFrameTime(kFrameMs);

    const auto start = std::chrono::steady_clock::now();
    Session session(seed, frames, maxSize);
    int rounds = 0;
    while (!session.Done()) {
        session.Round();
        ++rounds;
    }
    GameStandInSetHeldWidgets(nullptr, 0);
    GameStandInShutdown();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("soak: %d frames in %.1f s (%.1f frames/s), %d menu rounds, %d saves\n", session.Frame(), seconds,
        session.Frame() / seconds, rounds, session.SavesMade());

    CheckSettings(iniPath);
    CheckLog(test::ReadFile(log + "morvek.Lumenvista.log"));
    if (failures == 0) printf("soak: passed\n");
    return failures == 0 ? 0 : 1;
}
