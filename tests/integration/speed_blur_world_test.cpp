// The speed blur of the real libLumenvista.so in the desktop world: the loader stand-in loads the
// game stand-in and the mod from a mods folder, the player drives at a chosen speed over a still
// backdrop, and the frame is compared with the same frame of a run at rest. A loaded mod stays in
// its process, so every run is a new process: this program, started again with --scenario.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "aml_standin.h"
#include "exports/host_symbols.h"
#include "speedblur/speed_blur.h"
#include "standin_game.h"
#include "test_support.h"

namespace {

constexpr char kScenarioOption[] = "--scenario";
constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kFrames = 3;
constexpr float kFullSpeed = 1.0f;
constexpr char kBackdrop[] = "backdrop.png";

// The backdrop: red waves across, green waves down, each wave longer than twice the largest shift
// of a layer (5 % of the frame plus the shake), so a difference grows with the shift everywhere.
constexpr int kWavelength = 80;

bool WriteBackdrop(const std::string& path)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    const double turn = 2.0 * M_PI / kWavelength;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
            p[0] = static_cast<uint8_t>(std::lround(128.0 + 96.0 * std::sin(turn * x)));
            p[1] = static_cast<uint8_t>(std::lround(128.0 + 96.0 * std::sin(turn * y)));
            p[2] = 128;
        }
    }
    return stbi_write_png(path.c_str(), kWidth, kHeight, 3, pixels.data(), kWidth * 3) != 0;
}

// --- one run, in its own process ----------------------------------------------------------

bool FlushHookedByTheMod()
{
    void* flush = dlsym(RTLD_DEFAULT, "_Z24emu_FlushAltRenderTargetv");
    const auto* slot = static_cast<const StandInHookSlot*>(dlsym(RTLD_DEFAULT, kHookSlotsSymbol));
    for (; slot != nullptr && slot->target != nullptr; ++slot) {
        if (slot->target != flush) continue;
        Dl_info info;
        return dladdr(*slot->slot, &info) != 0 && strstr(info.dli_fname, "libLumenvista.so") != nullptr;
    }
    return false;
}

// Writes what the last frame showed: "facts.txt" (whether the mod hooked the flush, the colour of
// every 2-D primitive drawn) and "frame.rgba" (its pixels, rows bottom-up).
bool WriteLastFrame(const std::string& folder)
{
    std::ofstream facts(folder + "facts.txt");
    facts << "hooked " << (FlushHookedByTheMod() ? 1 : 0) << "\n";
    for (int i = 0; i < GameStandInCallCount(); ++i) {
        const GameStandInCall& call = *GameStandInCallAt(i);
        if (strcmp(call.function, "RwIm2DRenderPrimitive_BUGFIX") != 0 || call.argCount < 6) continue;
        facts << "primitive " << call.args[2] << " " << call.args[3] << " " << call.args[4] << " "
              << call.args[5] << "\n";
    }
    int width = 0, height = 0;
    const uint8_t* pixels = GameStandInLastFrame(&width, &height);
    if (pixels == nullptr || width != kWidth || height != kHeight) return false;
    std::ofstream(folder + "frame.rgba", std::ios::binary)
        .write(reinterpret_cast<const char*>(pixels), static_cast<std::streamsize>(width) * height * 4);
    return true;
}

// Loads the world from `folder` and drives kFrames frames over the backdrop. The exit code says
// which step failed.
int RunScenario(const std::string& folder, float speed, int cameraMode)
{
    const std::string mods = folder + "mods", data = folder + "data/", log = folder + "log/",
                      config = folder + "config/";
    const AmlStandInOptions load{LV_GAME_STANDIN, mods.c_str(), data.c_str(), log.c_str(), config.c_str()};
    if (!AmlStandInLoad(&load)) return 3;
    GameStandInShowHud(false);
    GameStandInSetVehicle(true, 0);
    GameStandInSetPlayerSpeed(speed);
    GameStandInSetCameraMode(cameraMode);
    const GameStandInOptions options{kWidth, kHeight, true, false};
    if (!GameStandInStart(&options)) return 4;
    int exitCode = 5;
    if (GameStandInSetBackdrop((folder + kBackdrop).c_str(), nullptr)) {
        GameStandInRunFrames(kFrames);
        exitCode = WriteLastFrame(folder) ? 0 : 6;
    }
    GameStandInShutdown();
    return exitCode;
}

// --- measures -----------------------------------------------------------------------------

struct Image {
    std::vector<uint8_t> pixels; // kWidth × kHeight RGBA8, rows bottom-up
    int Channel(int x, int y, int c) const { return pixels[(static_cast<size_t>(y) * kWidth + x) * 4 + c]; }
};

// Mean absolute difference of the RGB channels over the pixels for which `inside(x, y)` holds.
template <class Region> double MeanDifference(const Image& a, const Image& b, Region inside)
{
    double sum = 0.0;
    long count = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!inside(x, y)) continue;
            for (int c = 0; c < 3; ++c) sum += std::abs(a.Channel(x, y, c) - b.Channel(x, y, c));
            ++count;
        }
    }
    return count == 0 ? 0.0 : sum / (3.0 * count);
}

// Blue over red, averaged over the frame: an amber tint lowers it.
double MeanBlueOverRed(const Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) sum += image.Channel(x, y, 2) - image.Channel(x, y, 0);
    }
    return sum / (static_cast<double>(kWidth) * kHeight);
}

// Distance from the centre, 1 on the largest ellipse that fits the frame.
double Radius(int x, int y)
{
    const double dx = (x + 0.5 - kWidth / 2.0) / (kWidth / 2.0);
    const double dy = (y + 0.5 - kHeight / 2.0) / (kHeight / 2.0);
    return std::sqrt(dx * dx + dy * dy);
}

constexpr int kRings = 5;

// Mean absolute difference to the frame at rest in rings of width 1/kRings around the centre.
std::vector<double> RingDifferences(const Image& moving, const Image& rest)
{
    std::vector<double> rings;
    for (int i = 0; i < kRings; ++i) {
        const double inner = static_cast<double>(i) / kRings, outer = static_cast<double>(i + 1) / kRings;
        const auto inRing = [inner, outer](int x, int y) {
            const double r = Radius(x, y);
            return r >= inner && r < outer;
        };
        rings.push_back(MeanDifference(moving, rest, inRing));
    }
    return rings;
}

// --- the runs -----------------------------------------------------------------------------

struct Primitive {
    int red, green, blue, alpha;
};

struct RunResult {
    bool hooked = false;
    std::vector<Primitive> primitives; // drawn in the last frame, in order
    Image frame;
};

class SpeedBlurWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        namespace fs = std::filesystem;
        fs::create_directories(folder / "mods");
        fs::create_symlink(LV_MOD, folder / "mods/libLumenvista.so");
        fs::create_directories(folder / "data/shaders");
        for (const auto& entry : fs::directory_iterator(LV_SHADERS)) {
            if (entry.path().extension() == ".glsl")
                fs::copy_file(entry.path(), folder / ("data/shaders/" + entry.path().filename().string()));
        }
        fs::create_directories(folder / "log");
        fs::create_directories(folder / "config");
        ASSERT_TRUE(WriteBackdrop(folder / kBackdrop));
    }

    // Misc/SpeedFX in the stored settings, as a user edits the file between two starts.
    void StoreSpeedFX(const char* value) const
    {
        const std::string path = folder / "config/morvek.Lumenvista.ini";
        std::istringstream lines(test::ReadFile(path));
        std::string text, line, section;
        bool written = false;
        for (; std::getline(lines, line);) {
            if (!line.empty() && line[0] == '[') section = line;
            if (section == "[Misc]" && line.rfind("SpeedFX", 0) == 0) {
                line = std::string("SpeedFX=") + value;
                written = true;
            }
            text += line + "\n";
        }
        if (!written) text += std::string("[Misc]\nSpeedFX=") + value + "\n";
        test::WriteFile(path, text);
    }

    RunResult Play(float speed, int cameraMode = 0) const
    {
        RunResult result;
        char speedText[32];
        snprintf(speedText, sizeof speedText, "%.9g", static_cast<double>(speed));
        const test::ProgramResult run =
            test::Run({std::filesystem::read_symlink("/proc/self/exe").string(), kScenarioOption,
                          folder.path(), speedText, std::to_string(cameraMode)},
                folder);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

        std::istringstream facts(test::ReadFile(folder / "facts.txt"));
        std::string word;
        while (facts >> word) {
            if (word == "hooked") {
                int hooked = 0;
                facts >> hooked;
                result.hooked = hooked != 0;
            } else if (word == "primitive") {
                Primitive p{};
                facts >> p.red >> p.green >> p.blue >> p.alpha;
                result.primitives.push_back(p);
            }
        }
        const std::string pixels = test::ReadFile(folder / "frame.rgba");
        result.frame.pixels.assign(pixels.begin(), pixels.end());
        EXPECT_EQ(result.frame.pixels.size(), static_cast<size_t>(kWidth) * kHeight * 4);
        result.frame.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        std::filesystem::remove(folder / "facts.txt");
        std::filesystem::remove(folder / "frame.rgba");
        return result;
    }

    test::Folder folder;
};

bool White(const Primitive& p) { return p.red == 255 && p.green == 255 && p.blue == 255; }

const auto kWholeFrame = [](int, int) { return true; };

TEST_F(SpeedBlurWorld, StoredOffTheGameDrawsItsOwnEffectStoredOnOnlyTheModsShowsAtTheNextStart)
{
    StoreSpeedFX("0");
    const RunResult rest = Play(0.0f);
    EXPECT_TRUE(rest.primitives.empty());
    const RunResult own = Play(kFullSpeed);
    EXPECT_FALSE(own.hooked);
    ASSERT_FALSE(own.primitives.empty());
    for (const Primitive& p : own.primitives) EXPECT_FALSE(White(p));

    StoreSpeedFX("1");
    const RunResult mod = Play(kFullSpeed);
    EXPECT_TRUE(mod.hooked);
    ASSERT_EQ(mod.primitives.size(), static_cast<size_t>(SpeedBlurLevels[kSpeedBlurLevelCount - 1].layers));
    for (const Primitive& p : mod.primitives) {
        EXPECT_TRUE(White(p));
        EXPECT_EQ(p.alpha, CPostEffects::m_SpeedFXAlpha);
    }

    const double ownChange = MeanDifference(own.frame, rest.frame, kWholeFrame);
    const double modChange = MeanDifference(mod.frame, rest.frame, kWholeFrame);
    const double ownTint = MeanBlueOverRed(own.frame) - MeanBlueOverRed(rest.frame);
    const double modTint = MeanBlueOverRed(mod.frame) - MeanBlueOverRed(rest.frame);
    std::cout << "change from rest: game's own effect " << ownChange << ", mod's " << modChange
              << "; blue over red: game's own " << ownTint << ", mod's " << modTint << "\n";
    EXPECT_GT(ownChange, 2.0);
    EXPECT_GT(modChange, 0.5);
    EXPECT_LT(ownTint, -10.0);
    EXPECT_LT(std::abs(modTint), std::abs(ownTint) / 10.0);
}

TEST_F(SpeedBlurWorld, AtFullSpeedTheFrameChangesLittleAtTheCentreAndMoreTowardTheEdges)
{
    StoreSpeedFX("1");
    const RunResult rest = Play(0.0f);
    const RunResult fast = Play(kFullSpeed);
    ASSERT_TRUE(fast.hooked);
    const std::vector<double> rings = RingDifferences(fast.frame, rest.frame);
    for (int i = 0; i < kRings; ++i) std::cout << "ring " << i << ": mean difference " << rings[i] << "\n";
    // The layers are magnified toward the centre: a point moves in proportion to its distance.
    for (int i = 1; i < kRings; ++i) EXPECT_GT(rings[i], 1.2 * rings[i - 1]) << i;
    EXPECT_GT(rings[kRings - 1], 3.0 * rings[0]);
}

TEST_F(SpeedBlurWorld, InTheOneSidedCameraModesOnlyOneSideMoves)
{
    StoreSpeedFX("1");
    const RunResult rest = Play(0.0f);
    const auto left = [](int x, int) { return x < kWidth / 2; };
    const auto right = [](int x, int) { return x >= kWidth / 2; };
    for (const int mode : {1, 2}) {
        const RunResult fast = Play(kFullSpeed, mode);
        ASSERT_TRUE(fast.hooked);
        const double leftChange = MeanDifference(fast.frame, rest.frame, left);
        const double rightChange = MeanDifference(fast.frame, rest.frame, right);
        std::cout << "camera mode " << mode << ": mean difference left " << leftChange << ", right "
                  << rightChange << "\n";
        // Mode 1 keeps the right edge in place, mode 2 the left one; the shift falls to 0 there.
        const double moving = mode == 1 ? leftChange : rightChange;
        const double still = mode == 1 ? rightChange : leftChange;
        EXPECT_GT(moving, 2.0 * still) << mode;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && strcmp(argv[1], kScenarioOption) == 0) {
        return RunScenario(argv[2], strtof(argv[3], nullptr), atoi(argv[4]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
