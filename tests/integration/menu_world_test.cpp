// The real libLumenvista.so in the desktop world (loader and game stand-ins), driven frame by frame
// through its settings menu with the game's touch widgets: bloom switched on and raised from the
// menu shows in the next frames and reaches the config file only on "Save Config"; the open
// menu's text lies where its layout puts it, over the game's HUD; the HUD is drawn after every
// effect. The mod stays loaded once loaded, so each test is one scenario in a process of its own,
// as ctest runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "aml_standin.h"
#include "exports/host_symbols.h"
#include "ini_store.h"
#include "standin_game.h"
#include "test_support.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

// The widget ids the tests give the menu in its settings.
constexpr int kAdd = 62;
constexpr int kMinus = 63;
constexpr int kUp = 53;
constexpr int kDown = 52;
constexpr int kMenu = 70;
constexpr int kExitMenu = 55;

// The menu's cursor waits this long between moves; a frame this long lets every frame act.
constexpr uint32_t kActionWaitMs = 200;

std::string WidgetSettings()
{
    char text[200];
    snprintf(text, sizeof text,
        "[Menu]\nWidget_Add=%d\nWidget_Minus=%d\nWidget_Up=%d\nWidget_Down=%d\nWidget_Menu=%d\n"
        "Widget_ExitMenu=%d\n",
        kAdd, kMinus, kUp, kDown, kMenu, kExitMenu);
    return text;
}

// A frame read back, top row first, so that y grows downwards as on the game's screen.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Image LastFrame()
{
    Image image;
    const uint8_t* pixels = GameStandInLastFrame(&image.width, &image.height);
    if (pixels == nullptr) return image;
    const size_t row = static_cast<size_t>(image.width) * 4;
    image.rgba.resize(row * image.height);
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(pixels + row * (image.height - 1 - y), row, image.rgba.begin() + row * y);
    }
    return image;
}

float Luma(const uint8_t* p) { return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]; }

bool SamePixel(const uint8_t* a, const uint8_t* b) { return std::equal(a, a + 3, b); }

// Menu text is white, far above the dark panel, the grey bar and the scene dimmed by the panel.
bool IsTextPixel(const uint8_t* p)
{
    return std::min({p[0], p[1], p[2]}) >= 200 &&
        std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) <= 30;
}

struct Box {
    float left, top, right, bottom;
};

int CountTextPixels(const Image& image, const Box& box)
{
    int count = 0;
    for (int y = static_cast<int>(std::ceil(box.top)); y < static_cast<int>(box.bottom); ++y) {
        for (int x = static_cast<int>(std::ceil(box.left)); x < static_cast<int>(box.right); ++x) {
            if (IsTextPixel(image.At(x, y))) ++count;
        }
    }
    return count;
}

// Where DrawMenu puts the band, the rows and the two text columns on a width × height screen.
struct MenuLayout {
    MenuLayout(int width, int height)
    {
        const float m = static_cast<float>(std::min(width, height));
        top = 30.0f * m / 1080.0f;
        left = 200.0f * m / 1080.0f;
        right = static_cast<float>(width) / 2.57f;
        pitch = static_cast<float>(height) / 14.5f;
        row0 = pitch + 10.0f * m / 1080.0f + top;
        xText = left + static_cast<float>(width) / 60.0f;
        xValue = static_cast<float>(width) / 60.0f + right - 140.0f;
    }
    float RowTop(int row) const { return row0 - pitch / 2.0f + pitch * static_cast<float>(row); }
    Box Labels(int row) const { return {xText, RowTop(row), xValue - 30.0f, RowTop(row) + pitch}; }
    Box Values(int row) const { return {xValue - 30.0f, RowTop(row), right, RowTop(row) + pitch}; }
    Box WholeRow(int row) const { return {left, RowTop(row), right, RowTop(row) + pitch}; }
    Box Band() const { return {left, top, right, row0 + 30.0f}; }

    float top, left, right, pitch, row0, xText, xValue;
};

// Light spread around bright areas: how much more the pixels just outside the bright parts of
// `before` gained in `after` than the pixels far from them, inside `region`, in luma levels.
float BloomSpread(const Image& before, const Image& after, const Box& region)
{
    const int x0 = static_cast<int>(region.left), x1 = static_cast<int>(region.right);
    const int y0 = static_cast<int>(region.top), y1 = static_cast<int>(region.bottom);
    const int w = x1 - x0, h = y1 - y0;
    std::vector<float> luma(static_cast<size_t>(w) * h);
    float brightest = 0.0f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            luma[y * w + x] = Luma(before.At(x0 + x, y0 + y));
            brightest = std::max(brightest, luma[y * w + x]);
        }
    }
    // Chessboard distance to the nearest bright pixel, in a forward and a backward sweep.
    constexpr int kNear = 8, kFar = 40;
    const int unreached = w + h;
    std::vector<int> distance(luma.size());
    for (size_t i = 0; i < luma.size(); ++i) distance[i] = luma[i] >= 0.8f * brightest ? 0 : unreached;
    const auto relax = [&](int x, int y, int dx, int dy) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || nx >= w || ny < 0 || ny >= h) return;
        distance[y * w + x] = std::min(distance[y * w + x], distance[ny * w + nx] + 1);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (const int dx : {-1, 0, 1}) relax(x, y, dx, -1);
            relax(x, y, -1, 0);
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = w - 1; x >= 0; --x) {
            for (const int dx : {-1, 0, 1}) relax(x, y, dx, 1);
            relax(x, y, 1, 0);
        }
    }
    double nearGain = 0.0, farGain = 0.0;
    int nearCount = 0, farCount = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int d = distance[y * w + x];
            const float gain = Luma(after.At(x0 + x, y0 + y)) - luma[y * w + x];
            if (d >= 1 && d <= kNear) {
                nearGain += gain;
                ++nearCount;
            } else if (d > kFar) {
                farGain += gain;
                ++farCount;
            }
        }
    }
    if (nearCount == 0 || farCount == 0) return 0.0f;
    return static_cast<float>(nearGain / nearCount - farGain / farCount);
}

std::string IniValue(const std::string& path, const char* section, const char* key)
{
    IniDocument document;
    std::string error;
    if (!LoadIniFile(path, document, error)) return "(" + error + ")";
    const std::string* value = FindIniValue(document, section, key);
    return value != nullptr ? *value : "(absent)";
}

// The calls of the last frame, as the game recorded them.
std::vector<GameStandInCall> Calls()
{
    std::vector<GameStandInCall> calls;
    calls.reserve(GameStandInCallCount());
    for (int i = 0; i < GameStandInCallCount(); ++i) calls.push_back(*GameStandInCallAt(i));
    return calls;
}

// The text the menu printed in the same row as `label`, right of it; empty when there is none.
std::string ValueBeside(const std::vector<GameStandInCall>& calls, const char* label)
{
    float y = -1.0f, x = 0.0f;
    for (const GameStandInCall& call : calls) {
        if (std::string(call.function) == "CFont::PrintString" && std::string(call.text) == label) {
            x = call.args[0];
            y = call.args[1];
        }
    }
    for (const GameStandInCall& call : calls) {
        if (std::string(call.function) == "CFont::PrintString" && call.args[1] == y && call.args[0] > x)
            return call.text;
    }
    return "";
}

// One world per process: the loader, the game and (when asked) the mod, with folders of its own.
class MenuWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool worldUsed = false;
        if (worldUsed)
            GTEST_SKIP() << "the mod stays loaded: one scenario per process (ctest runs each alone)";
        worldUsed = true;
        ASSERT_FALSE(folder.path().empty());
        for (const std::string& sub : {mods, data + "/shaders", log, config, empty}) {
            std::filesystem::create_directories(sub);
        }
        for (const auto& shader : std::filesystem::directory_iterator(LV_SHADERS)) {
            if (shader.path().extension() == ".glsl")
                std::filesystem::copy_file(
                    shader.path(), data + "/shaders/" + shader.path().filename().string());
        }
        std::filesystem::create_symlink(LV_MOD, mods + "/libLumenvista.so");
    }
    void TearDown() override
    {
        GameStandInShutdown();
        GameStandInSetHeldWidgets(nullptr, 0);
    }

    // The game, and the mod from the mods folder when asked; the settings file first.
    void Load(bool withMod, const std::string& settings)
    {
        test::WriteFile(iniPath, settings);
        const AmlStandInOptions options{LV_GAME_STANDIN, withMod ? mods.c_str() : empty.c_str(), data.c_str(),
            log.c_str(), config.c_str()};
        ASSERT_TRUE(AmlStandInLoad(&options)) << ::testing::PrintToString(test::Diagnostics());
    }

    void Start()
    {
        const GameStandInOptions options{kWidth, kHeight, true, false};
        ASSERT_TRUE(GameStandInStart(&options));
    }

    // Runs `frames` frames holding the given widgets; returns the last one.
    Image Step(std::vector<int> held, int frames = 1)
    {
        GameStandInSetHeldWidgets(held.data(), static_cast<int>(held.size()));
        GameStandInRunFrames(frames);
        return LastFrame();
    }

    test::Folder folder;
    const std::string mods = folder / "mods";
    const std::string empty = folder / "no-mods";
    const std::string data = folder / "data";
    const std::string log = folder / "log";
    const std::string config = folder / "config";
    const std::string iniPath = config + "/morvek.Lumenvista.ini";
};

TEST_F(MenuWorld, BloomTurnedOnAndRaisedFromTheMenuShowsAndIsSavedOnRequest)
{
    Load(true, "[Bloom]\nEnable=0\nPower=1.000000\n" + WidgetSettings());
    Start();
    const MenuLayout layout(kWidth, kHeight);
    // One action wait per frame: every frame of the walk below may act.
    GameStandInSetFrameTime(kActionWaitMs);

    GameStandInShowHud(false);
    const Image bare = Step({});
    GameStandInShowHud(true);
    const Image closed = Step({});
    const std::vector<GameStandInCall> closedCalls = Calls();
    const Image mainPage = Step({kMenu});
    const std::vector<GameStandInCall> openCalls = Calls();
    const bool safeWhileOpen = CWorld::Players[0].isSafe;
    // For a look at the open menu.
    EXPECT_TRUE(GameStandInWriteLastFrame((folder / "menu.png").c_str()));
    // The first two cursor moves lie either side of the clock's wrap.
    GameStandInSetTime(0u - kActionWaitMs - kActionWaitMs / 2);
    Step({kUp});
    Step({kUp});
    const Image headerSelected = Step({kAdd}); // row 3, "Bloom": its page opens on the header
    const Image bloomOff = Step({kUp});        // "Enable"
    const std::vector<GameStandInCall> pageCalls = Calls();
    Step({kAdd});
    const Image bloomOn = Step({});
    for (int i = 0; i < 5; ++i) Step({kUp}); // "Power"

    // Two seconds of frames holding Add, again across the wrap.
    constexpr uint32_t kHoldFrameMs = 100;
    constexpr int kHoldFrames = 2000 / kHoldFrameMs;
    GameStandInSetFrameTime(kHoldFrameMs);
    GameStandInSetTime(0u - 1000u - kHoldFrameMs / 2);
    Step({kAdd}, kHoldFrames);
    const Image bloomRaised = Step({});
    const std::string shownPower = ValueBeside(Calls(), "Power");
    const std::string storedAfterHold =
        IniValue(iniPath, "Bloom", "Enable") + " " + IniValue(iniPath, "Bloom", "Power");

    GameStandInSetFrameTime(kActionWaitMs);
    for (int i = 0; i < 3; ++i) Step({kUp}); // past the last row to the header
    Step({kMinus});                          // back to the main page, row 1
    Step({kDown});                           // from row 1 to the last row, "Save Config"
    const std::string storedBeforeSave =
        IniValue(iniPath, "Bloom", "Enable") + " " + IniValue(iniPath, "Bloom", "Power");
    Step({kAdd});
    Step({kExitMenu});
    const std::vector<GameStandInCall> closingCalls = Calls();

    // The menu keeps the first player safe while it is open, and releases it as it closes.
    EXPECT_TRUE(safeWhileOpen);
    EXPECT_FALSE(CWorld::Players[0].isSafe);
    const auto prints = [](const std::vector<GameStandInCall>& calls) {
        return std::count_if(calls.begin(), calls.end(),
            [](const GameStandInCall& call) { return std::string(call.function) == "CFont::PrintString"; });
    };
    EXPECT_EQ(prints(closingCalls), prints(closedCalls)); // the HUD's alone

    // The colours reach the game as the mod passes them: by the record's address.
    const auto firstMenuCall =
        std::find_if(openCalls.begin(), openCalls.end(), [](const GameStandInCall& call) {
            return std::string(call.function) == "CPlayerInfo::MakePlayerSafe";
        });
    const auto colour = std::find_if(firstMenuCall, openCalls.end(),
        [](const GameStandInCall& call) { return std::string(call.function) == "CFont::SetColor"; });
    ASSERT_NE(colour, openCalls.end());
    EXPECT_EQ(std::vector<float>(colour->args, colour->args + colour->argCount),
        (std::vector<float>{255, 255, 255, 200}));
    const auto drop = std::find_if(colour, openCalls.end(),
        [](const GameStandInCall& call) { return std::string(call.function) == "CFont::SetDropColor"; });
    ASSERT_NE(drop, openCalls.end());
    EXPECT_EQ(std::vector<float>(drop->args, drop->args + drop->argCount), (std::vector<float>{0, 0, 0, 0}));

    // Light spreads around the bright parts right of the menu once bloom is on, and more with
    // more power.
    const Box scene{layout.right + 0.05f * kWidth, 0.15f * kHeight, static_cast<float>(kWidth),
        static_cast<float>(kHeight)};
    const float offSpread = BloomSpread(bloomOff, headerSelected, scene);
    const float onSpread = BloomSpread(bloomOff, bloomOn, scene);
    const float raisedSpread = BloomSpread(bloomOff, bloomRaised, scene);
    printf("bloom spread (luma levels): off %.2f, on %.2f, raised to %s %.2f\n", offSpread, onSpread,
        shownPower.c_str(), raisedSpread);
    EXPECT_GT(onSpread, offSpread + 2.0f);
    EXPECT_GT(raisedSpread, onSpread + 2.0f);

    // The hold raised the power by 0.01 to 0.04 a frame, never beyond, across the wrap.
    const float power = std::strtof(shownPower.c_str(), nullptr);
    EXPECT_GT(power, 1.0f + 0.01f * kHoldFrames) << shownPower;
    EXPECT_LT(power, 1.0f + 0.04f * kHoldFrames) << shownPower;

    // The file holds the new values after "Save Config", and not before.
    EXPECT_EQ(storedAfterHold, "0 1.000000");
    EXPECT_EQ(storedBeforeSave, "0 1.000000");
    EXPECT_EQ(IniValue(iniPath, "Bloom", "Enable"), "1");
    EXPECT_NEAR(std::strtof(IniValue(iniPath, "Bloom", "Power").c_str(), nullptr), power, 0.005f);

    // The open menu's text: the band's credit and title, and a label and a value in every row
    // from 1 on, on the main page and on the Bloom page; nothing below the last row.
    EXPECT_GT(CountTextPixels(mainPage, layout.Band()), 100);
    EXPECT_EQ(CountTextPixels(closed, layout.Band()), 0);
    const struct {
        const Image& image;
        const std::vector<GameStandInCall>& calls;
        int rows;
        int emptyValueRow; // "Save Config" shows no value
    } pages[] = {{mainPage, openCalls, 10, 9}, {bloomOff, pageCalls, 10, -1}};
    for (const auto& page : pages) {
        for (int row = 1; row < page.rows; ++row) {
            EXPECT_GT(CountTextPixels(page.image, layout.Labels(row)), 20) << "row " << row;
            if (row != page.emptyValueRow) {
                EXPECT_GT(CountTextPixels(page.image, layout.Values(row)), 5) << "row " << row;
            } else {
                EXPECT_EQ(CountTextPixels(page.image, layout.Values(row)), 0) << "row " << row;
            }
        }
        EXPECT_EQ(CountTextPixels(page.image, layout.WholeRow(page.rows)), 0);
        // Row 0 lies under the band, beside the title: no text is printed in it.
        for (const GameStandInCall& call : page.calls) {
            if (std::string(call.function) != "CFont::PrintString") continue;
            EXPECT_FALSE(call.args[1] >= layout.RowTop(0) && call.args[1] < layout.RowTop(1)) << call.text;
        }
    }
    // So row 0 looks the same on both pages.
    const Box row0 = layout.WholeRow(0);
    int row0Differences = 0;
    for (int y = static_cast<int>(std::ceil(row0.top)); y < static_cast<int>(row0.bottom); ++y) {
        for (int x = static_cast<int>(std::ceil(row0.left)); x < static_cast<int>(row0.right); ++x) {
            if (!SamePixel(mainPage.At(x, y), bloomOff.At(x, y))) ++row0Differences;
        }
    }
    EXPECT_EQ(row0Differences, 0);

    // The menu lies on top of the game's HUD: left of the title, its opaque band hides the radar.
    int radar = 0, black = 0, inBand = 0;
    for (int y = static_cast<int>(layout.top) + 2; y < static_cast<int>(layout.RowTop(1)) - 2; ++y) {
        for (int x = static_cast<int>(layout.left) + 2; x < static_cast<int>(layout.xText) - 2; ++x) {
            ++inBand;
            if (!SamePixel(closed.At(x, y), bare.At(x, y))) ++radar;
            if (mainPage.At(x, y)[0] + mainPage.At(x, y)[1] + mainPage.At(x, y)[2] == 0) ++black;
        }
    }
    EXPECT_GT(radar, inBand / 4);
    EXPECT_EQ(black, inBand);
}

// Pixels of `image` in a 3 × 3 block of one colour, all inside `mask`: the solid parts of what
// the mask covers, away from the blended edges.
std::vector<int> SolidPixels(const Image& image, const std::vector<bool>& mask)
{
    std::vector<int> solid;
    for (int y = 1; y + 1 < image.height; ++y) {
        for (int x = 1; x + 1 < image.width; ++x) {
            bool inside = true;
            for (int dy = -1; dy <= 1 && inside; ++dy) {
                for (int dx = -1; dx <= 1 && inside; ++dx) {
                    inside = mask[(y + dy) * image.width + x + dx] &&
                        SamePixel(image.At(x + dx, y + dy), image.At(x, y));
                }
            }
            if (inside) solid.push_back(y * image.width + x);
        }
    }
    return solid;
}

TEST_F(MenuWorld, TheHudIsDrawnOverEveryEffect)
{
    // The game alone, with and without its HUD, at the same frame of a session.
    constexpr int kFrames = 3;
    Load(false, "");
    Start();
    GameStandInShowHud(true);
    const Image gameHud = Step({}, kFrames);
    GameStandInShutdown();
    Start();
    GameStandInShowHud(false);
    const Image gameBare = Step({}, kFrames);
    GameStandInShutdown();

    Load(true,
        "[Bloom]\nEnable=1\n[ColorCorrection]\nEnable=1\nSaturation=0.500000\n[Fxaa]\nEnable=1\n[DOF]"
        "\nEnable=1\n"
        "[Vignette]\nEnable=1\n[Emboss]\nEnable=1\n[Misc]\nTrails=1\nSpeedFX=1\n" +
            WidgetSettings());
    Start();
    GameStandInShowHud(true);
    const Image effectsHud = Step({}, kFrames);

    std::vector<bool> hud(static_cast<size_t>(kWidth) * kHeight);
    int outside = 0, changedOutside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            hud[y * kWidth + x] = !SamePixel(gameHud.At(x, y), gameBare.At(x, y));
            if (hud[y * kWidth + x]) continue;
            ++outside;
            if (!SamePixel(effectsHud.At(x, y), gameHud.At(x, y))) ++changedOutside;
        }
    }
    // The effects change nearly all of the picture...
    EXPECT_GT(changedOutside, outside * 9 / 10);
    // ...and none of the HUD's solid pixels.
    const std::vector<int> solid = SolidPixels(gameHud, hud);
    EXPECT_GT(solid.size(), 1000u);
    int changed = 0;
    for (const int p : solid) {
        if (!SamePixel(&effectsHud.rgba[p * 4], &gameHud.rgba[p * 4])) ++changed;
    }
    printf("HUD: %zu solid pixels, %d changed by the effects; %d of %d pixels outside it changed\n",
        solid.size(), changed, changedOutside, outside);
    EXPECT_EQ(changed, 0) << "of " << solid.size();
}

// Whether the fast path's per-pixel program drew in the next frame: the twelfth program made.
bool FastPathDrawsNextFrame()
{
    GameStandInMeasureShaderTimes(true);
    GameStandInRunFrames(1);
    double times[16] = {};
    const int count = GameStandInShaderTimes(times, 16);
    GameStandInMeasureShaderTimes(false);
    return count > 12 && times[12] > 0;
}

TEST_F(MenuWorld, TheFastPathSwitchedFromTheMenuTakesEffectBetweenFramesBothWays)
{
    // Two of the per-pixel effects, so that the fast path draws them with its own program.
    Load(true,
        "[Vignette]\nEnable=1\nPower=1.0\n[Emboss]\nEnable=1\n[Misc]\nAnisotropy=0\n" + WidgetSettings());
    Start();
    GameStandInSetFrameTime(kActionWaitMs);
    EXPECT_FALSE(FastPathDrawsNextFrame());

    Step({kMenu});
    for (int i = 0; i < 7; ++i) Step({kUp}); // row 8, "Misc"
    Step({kAdd});                            // its header
    for (int i = 0; i < 4; ++i) Step({kUp}); // "FastPath", the page's last row
    Step({kAdd});                            // on, from the next frame
    GameStandInSetHeldWidgets(nullptr, 0);
    // That frame makes the fast path's targets on the render thread and still draws as designed;
    // the fast path draws from the frame after.
    GameStandInRunFrames(1);
    EXPECT_TRUE(FastPathDrawsNextFrame());
    EXPECT_TRUE(FastPathDrawsNextFrame());

    Step({kAdd}); // off: the frame after draws as designed
    GameStandInSetHeldWidgets(nullptr, 0);
    EXPECT_FALSE(FastPathDrawsNextFrame());
    Step({kAdd}); // on again: its targets are there
    GameStandInSetHeldWidgets(nullptr, 0);
    EXPECT_TRUE(FastPathDrawsNextFrame());
    const std::string logText = test::ReadFile(log + "/morvek.Lumenvista.log");
    EXPECT_EQ(logText.find("Fast path left out"), std::string::npos) << logText;
}

} // namespace
