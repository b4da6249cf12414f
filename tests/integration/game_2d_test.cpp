// The game stand-in's 2-D overlay on real GL: text rasterised from the font and rectangles,
// alpha-blended over the screen. Each test draws in place of the game's Render2dStuff, as a mod's
// replacement does, over a black screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "exports/host_symbols.h"
#include "game_standin_support.h"
#include "standin_game.h"

namespace {

using namespace game_test;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The menu's row pitch, which a line of text at scale 1.0 fits.
constexpr float kRowPitch = kHeight / 14.5f;

void* Game()
{
    static void* const handle = dlopen(LV_GAME_STANDIN, RTLD_NOW | RTLD_GLOBAL);
    return handle;
}

std::function<void()> overlay;
void DrawOverlay()
{
    CSprite2d::DrawRect(CRect{0.0f, 0.0f, kWidth, kHeight}, CRGBA(0, 0, 0, 255));
    overlay();
}

void Print(float x, float y, const char* text)
{
    unsigned short gxt[64];
    AsciiToGxtChar(text, gxt);
    CFont::PrintString(x, y, gxt);
}

// The frame, top row first.
struct Frame {
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * kWidth + x) * 4]; }
};

struct Extent {
    int left = kWidth, top = kHeight, right = -1, bottom = -1; // inclusive; right < 0 when empty
    int count = 0;
};

// Where the pixels that `match` lie.
template <class Match> Extent Find(const Frame& frame, Match match)
{
    Extent e;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!match(frame.At(x, y))) continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
            ++e.count;
        }
    }
    return e;
}

bool Lit(const uint8_t* p) { return p[0] + p[1] + p[2] > 0; }

class Game2d : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Game(), nullptr) << dlerror();
        const GameStandInOptions options{kWidth, kHeight, false, false};
        ASSERT_TRUE(GameStandInStart(&options));
    }
    void TearDown() override { GameStandInShutdown(); }

    Frame Draw(std::function<void()> draw)
    {
        overlay = std::move(draw);
        GameStandInRunFrames(1);
        Frame frame;
        const uint8_t* pixels = GameStandInLastFrame(nullptr, nullptr);
        const size_t row = kWidth * 4;
        frame.rgba.resize(row * kHeight);
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(pixels + row * (kHeight - 1 - y), row, &frame.rgba[row * y]);
        return frame;
    }

    SlotSwap render2d_{Game(), Symbol(Game(), "_Z13Render2dStuffv"), reinterpret_cast<void*>(&DrawOverlay)};
};

void WhiteText(float scale, unsigned char orientation, const CRGBA& drop)
{
    CFont::SetScale(scale);
    CFont::SetOrientation(orientation);
    CFont::SetColor(CRGBA(255, 255, 255, 255));
    CFont::SetDropColor(drop);
}

TEST_F(Game2d, TextLinesUpByOrientationAndGrowsWithScale)
{
    constexpr float kX = 320.0f, kY = 200.0f;
    const struct {
        unsigned char orientation;
        float anchor; // where x lies across the line: 0 its left, 0.5 its centre, 1 its right
    } cases[] = {{1, 0.0f}, {0, 0.5f}, {2, 1.0f}};
    for (const auto& c : cases) {
        const Extent e = Find(Draw([&] {
            WhiteText(1.0f, c.orientation, CRGBA(0, 0, 0, 0));
            Print(kX, kY, "Hg Lumen");
        }),
            Lit);
        ASSERT_GE(e.right, 0) << int(c.orientation);
        const float width = static_cast<float>(e.right + 1 - e.left);
        EXPECT_NEAR(static_cast<float>(e.left) + c.anchor * width, kX, 3.0f) << int(c.orientation);
        // The line's top is y; with its descender it fits a menu row, and fills a good part of it.
        EXPECT_GE(e.top, static_cast<int>(kY));
        EXPECT_LT(e.bottom - kY, kRowPitch);
        EXPECT_GT(e.bottom + 1 - e.top, kRowPitch / 3.0f);
    }
    const auto height = [&](float scale) {
        const Extent e = Find(Draw([&] {
            WhiteText(scale, 1, CRGBA(0, 0, 0, 0));
            Print(20.0f, 20.0f, "Hg");
        }),
            Lit);
        return static_cast<float>(e.bottom + 1 - e.top);
    };
    // To a pixel at either edge.
    EXPECT_NEAR(height(3.0f), 3.0f * height(1.0f), 4.0f);
}

TEST_F(Game2d, TextTakesItsColourAndAShadowOnlyWithADropAlpha)
{
    const auto green = [](const uint8_t* p) { return p[1] > 200 && p[0] < 40 && p[2] < 40; };
    const auto red = [](const uint8_t* p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; };
    for (const uint8_t dropAlpha : {0, 255}) {
        const Frame frame = Draw([&] {
            CFont::SetScale(1.5f);
            CFont::SetOrientation(1);
            CFont::SetColor(CRGBA(0, 255, 0, 255));
            CFont::SetDropColor(CRGBA(255, 0, 0, dropAlpha));
            Print(100.0f, 100.0f, "Shadow");
        });
        const Extent text = Find(frame, green);
        const Extent shadow = Find(frame, red);
        EXPECT_GT(text.count, 50) << int(dropAlpha);
        if (dropAlpha == 0) {
            EXPECT_EQ(shadow.count, 0);
        } else {
            // Below and right of the text, and showing beside it.
            EXPECT_GT(shadow.count, 20);
            EXPECT_GT(shadow.right, text.right);
            EXPECT_GT(shadow.bottom, text.bottom);
        }
    }
}

TEST_F(Game2d, RectanglesBlendByTheirAlphaAndTextGoesOverThem)
{
    const Frame frame = Draw([] {
        CSprite2d::DrawRect(CRect{10.0f, 10.0f, 110.0f, 60.0f}, CRGBA(255, 255, 255, 128));
        WhiteText(1.5f, 1, CRGBA(0, 0, 0, 0));
        Print(200.0f, 200.0f, "Over");
        // Drawn after the text was printed, yet under it: text is drawn when the 2-D pass ends.
        CSprite2d::DrawRect(CRect{190.0f, 190.0f, 400.0f, 260.0f}, CRGBA(0, 0, 255, 255));
    });
    for (const int channel : {0, 1, 2}) EXPECT_NEAR(frame.At(60, 35)[channel], 128, 2);
    EXPECT_EQ(frame.At(9, 35)[0], 0);  // the left edge is x = 10
    EXPECT_EQ(frame.At(60, 60)[0], 0); // the bottom edge is y = 60, exclusive
    const Extent white = Find(frame, [](const uint8_t* p) { return std::min({p[0], p[1], p[2]}) > 200; });
    EXPECT_GT(white.count, 50);
    EXPECT_GE(white.left, 190);
    EXPECT_LE(white.bottom, 260);
}

} // namespace
