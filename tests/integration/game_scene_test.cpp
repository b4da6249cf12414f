// The game stand-in's built-in 3-D scene, its backdrop, the frame written as PNG and the record
// of the textures it sets up, as the control API gives them.
#include <GLES3/gl3.h>
// After gl3.h, which gives it its types.
#include <GLES2/gl2ext.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "game_standin_support.h"
#include "standin_game.h"
#include "test_support.h"

namespace {

using namespace game_test;

// The backdrop test stores x and y * 2 in single bytes. With this size they reach 159 and 178; a
// width over 256 or a height over 128 would wrap them.
constexpr int kWidth = 160;
constexpr int kHeight = 90;

using Rgb = std::array<int, 3>;

// Frames as the stand-in reads them back: RGBA8, rows bottom-up.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    // Here y counts from the bottom and nothing checks the range. In a frame 160 wide, at(0, 1)
    // starts at byte 640.
    Rgb at(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

Frame LastFrame()
{
    Frame frame;
    // The pixels are copied, so a test can keep one frame and compare it with later ones. With no
    // frame to give, `pixels` stays empty and at() must not be called.
    const uint8_t* pixels = GameStandInLastFrame(&frame.width, &frame.height);
    if (pixels != nullptr)
        frame.pixels.assign(pixels, pixels + static_cast<size_t>(frame.width) * frame.height * 4);
    return frame;
}

GameStandInSceneView ViewOf(int object, uint32_t frame)
{
    // A function that returns a value cannot use ASSERT, so after a failure the caller goes on
    // with whatever the view holds, zeros at first.
    GameStandInSceneView view{};
    EXPECT_TRUE(GameStandInSceneObjectView(object, frame, &view)) << object;
    return view;
}

// The pixel at the centre of an object's view.
Rgb CentreOf(const Frame& frame, const GameStandInSceneView& view)
{
    // A view's edges are in pixels with y upwards, as at() takes them. The cast cuts the fraction
    // off: edges 10 and 21 give column 15.
    return frame.at(
        static_cast<int>((view.left + view.right) / 2), static_cast<int>((view.bottom + view.top) / 2));
}

// The weights add up to 1000, so white gives 255, while full blue alone gives only 29.
int Luma(const Rgb& c) { return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000; }

// The channel that stands out, 0 red to 2 blue.
int Dominant(const Rgb& c) { return static_cast<int>(std::max_element(c.begin(), c.end()) - c.begin()); }

// Becomes the end of each test's name, where gtest takes only letters, digits and underscores.
std::string ModeName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "RenderThread" : "SingleThread";
}

// Started in single-thread mode (false) or with a render thread (true), without the HUD.
class GameScene : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        const GameStandInOptions options{kWidth, kHeight, GetParam(), false};
        ASSERT_TRUE(GameStandInStart(&options));
        // These tests judge colours at given pixels, which a HUD drawn over the scene could
        // change.
        GameStandInShowHud(false);
    }
    void TearDown() override
    {
        GameStandInShutdown();
        // The fixture turned the HUD off, so it is turned on again for whatever runs later in this
        // process.
        GameStandInShowHud(true);
    }

    test::Folder folder;
};
INSTANTIATE_TEST_SUITE_P(Modes, GameScene, ::testing::Values(false, true), ModeName);

TEST_P(GameScene, ObjectsStandAtTheirDepthsUnderASkyGradient)
{
    // Frames are numbered from 0, so the last of two is frame 1, the number given to ViewOf below.
    GameStandInRunFrames(2);
    const Frame frame = LastFrame();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);

    // Dusk: blue at the top, lighter towards the horizon.
    const Rgb zenith = frame.at(kWidth / 2, kHeight - 1);
    EXPECT_EQ(Dominant(zenith), 2);
    // Row 48 lies just above the middle of the 90 rows, and column 2 keeps to the left edge.
    EXPECT_GT(Luma(frame.at(2, kHeight / 2 + 3)), Luma(zenith) + 20);
    // The boxes are red, green and blue from near to far, so the dominant channel tells which one
    // is seen at each centre.
    EXPECT_EQ(Dominant(CentreOf(frame, ViewOf(GAME_STANDIN_NEAR_BOX, 1))), 0);
    EXPECT_EQ(Dominant(CentreOf(frame, ViewOf(GAME_STANDIN_MIDDLE_BOX, 1))), 1);
    EXPECT_EQ(Dominant(CentreOf(frame, ViewOf(GAME_STANDIN_FAR_BOX, 1))), 2);
    // The lamp is drawn before the wall behind it: the depth test keeps it.
    EXPECT_GT(Luma(CentreOf(frame, ViewOf(GAME_STANDIN_LAMP, 1))), 200);
    const GameStandInSceneView wall = ViewOf(GAME_STANDIN_WALL_PATCH, 1);
    std::set<Rgb> wallColours;
    // The outermost pixels are left out, as the patch may cover them only in part. The rest must
    // be one flat, dark colour.
    for (int y = static_cast<int>(wall.bottom) + 1; y < static_cast<int>(wall.top); ++y) {
        for (int x = static_cast<int>(wall.left) + 1; x < static_cast<int>(wall.right); ++x)
            wallColours.insert(frame.at(x, y));
    }
    EXPECT_EQ(wallColours.size(), 1u);
    EXPECT_LT(Luma(*wallColours.begin()), 30);
    // The checked ground in the lowest row.
    std::set<int> ground;
    for (int x = 0; x < kWidth; ++x) ground.insert(Luma(frame.at(x, 0)));
    EXPECT_GT(*ground.rbegin() - *ground.begin(), 50);

    const float depths[] = {ViewOf(GAME_STANDIN_NEAR_BOX, 1).depth, ViewOf(GAME_STANDIN_MIDDLE_BOX, 1).depth,
        ViewOf(GAME_STANDIN_FAR_BOX, 1).depth};
    // Depth grows with distance, and the three lie strictly between 0 and 1.
    EXPECT_TRUE(std::is_sorted(std::begin(depths), std::end(depths)));
    EXPECT_GT(depths[0], 0.0f);
    EXPECT_LT(depths[2], 1.0f);
    EXPECT_LT(ViewOf(GAME_STANDIN_LAMP, 1).depth, wall.depth);
}

TEST_P(GameScene, TheMoverMovesRightEveryFrame)
{
    // The loop index doubles as the frame number, which works because the fixture starts the game
    // anew and one frame is run per turn.
    for (uint32_t frame = 0; frame < 3; ++frame) {
        GameStandInRunFrames(1);
        const GameStandInSceneView view = ViewOf(GAME_STANDIN_MOVER, frame);
        EXPECT_EQ(Dominant(CentreOf(LastFrame(), view)), 2) << frame; // cyan, blue a little over green
        // The view of the next frame can be asked for before that frame is drawn.
        EXPECT_GT(ViewOf(GAME_STANDIN_MOVER, frame + 1).left, view.left + 5) << frame;
    }
}

// The red near box's pixels: how many, and their mean column.
struct RedArea {
    int count = 0;
    double meanX = 0;
};

RedArea NearBoxArea(const Frame& frame)
{
    RedArea area;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const Rgb c = frame.at(x, y);
            // Red must reach twice green plus 20 and twice blue plus 20. (100, 40, 30) counts, as
            // 100 is not below 100; (100, 41, 30) does not. The 20 keeps out near-black pixels
            // such as (10, 0, 0).
            if (c[0] < 2 * c[1] + 20 || c[0] < 2 * c[2] + 20) continue;
            ++area.count;
            area.meanX += x;
        }
    }
    // With no red pixel the mean stays 0 instead of dividing by zero.
    if (area.count > 0) area.meanX /= area.count;
    return area;
}

TEST_P(GameScene, TheCameraMovesAndTurnsAndTheFrameCountSetsTheMover)
{
    GameStandInRunFrames(1);
    const RedArea start = NearBoxArea(LastFrame());
    ASSERT_GT(start.count, 20);
    const struct {
        float x, z, yaw;
        const char* what;
    } views[] = {{0, 0, 0.2f, "turned left"}, {0, -1, 0, "moved forward"}, {-1, 0, 0, "moved left"},
        {0, 0, 3.1416f, "turned round"}};
    std::vector<RedArea> areas;
    // Each view is measured against the start, not against the view before it. The half turn must
    // stay last, because the sky check after the loop reads the frame it leaves.
    for (const auto& v : views) {
        GameStandInSetCameraView(v.x, v.z, v.yaw);
        GameStandInRunFrames(1);
        areas.push_back(NearBoxArea(LastFrame()));
    }
    EXPECT_GT(areas[0].meanX, start.meanX + 5) << views[0].what;     // the box goes to the right
    // Integer arithmetic: from 100 pixels at the start the bound is 133, so at least 134 are
    // needed.
    EXPECT_GT(areas[1].count, start.count * 4 / 3) << views[1].what; // nearer, larger
    EXPECT_GT(areas[2].meanX, start.meanX + 5) << views[2].what;
    EXPECT_EQ(areas[3].count, 0) << views[3].what;
    // Behind the camera the dusk sky still grows darker upwards.
    EXPECT_GT(
        Luma(LastFrame().at(kWidth / 2, kHeight / 2 + 3)), Luma(LastFrame().at(kWidth / 2, kHeight - 1)));

    GameStandInSetCameraView(0, 0, 0);
    // The count names the next frame to draw: the run draws frame 7 and leaves the count at 8,
    // hence the mover's view for 7 below.
    GameStandInSetFrameCount(7);
    GameStandInRunFrames(1);
    EXPECT_EQ(GameStandInFrameCount(), 8u);
    // Exact equality needs the camera fully back at its start, with the mover at frame 7 hiding no
    // more of the red box than at first.
    EXPECT_EQ(NearBoxArea(LastFrame()).count, start.count);
    EXPECT_EQ(Dominant(CentreOf(LastFrame(), ViewOf(GAME_STANDIN_MOVER, 7))), 2);
}

// No game is started here: the views follow from the screen size alone. Edges are in pixels and
// halve with it, while depth does not change.
TEST(GameSceneViews, FollowTheScreenSize)
{
    GameStandInSetScreenSize(320, 180);
    const GameStandInSceneView large = ViewOf(GAME_STANDIN_MIDDLE_BOX, 0);
    GameStandInSetScreenSize(160, 90);
    const GameStandInSceneView small = ViewOf(GAME_STANDIN_MIDDLE_BOX, 0);
    EXPECT_NEAR(small.left, large.left / 2, 1e-3f);
    EXPECT_NEAR(small.top, large.top / 2, 1e-3f);
    EXPECT_FLOAT_EQ(small.depth, large.depth);
    GameStandInSceneView view{};
    // One past the mover stands for an unknown object, so the mover must remain the last in the
    // numbering.
    EXPECT_FALSE(GameStandInSceneObjectView(GAME_STANDIN_MOVER + 1, 0, &view));
    EXPECT_FALSE(GameStandInSceneObjectView(-1, 0, &view));
    EXPECT_FALSE(GameStandInSceneObjectView(GAME_STANDIN_LAMP, 0, nullptr));
}

// Colour levels bottom-up, written top row first as PNG wants.
void WritePng(
    const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& bottomUp)
{
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * channels;
    // With three rows, row 0 of the input goes to row 2 of the output.
    for (int y = 0; y < height; ++y) std::copy_n(&bottomUp[row * y], row, &topDown[row * (height - 1 - y)]);
    stbi_write_png(path.c_str(), width, height, channels, topDown.data(), static_cast<int>(row));
}

TEST_P(GameScene, ABackdropIsDrawnPixelForPixelInPlaceOfTheScene)
{
    GameStandInRunFrames(1);
    const Frame scene = LastFrame();
    std::vector<uint8_t> colour(static_cast<size_t>(kWidth) * kHeight * 3),
        depth(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* c = &colour[(static_cast<size_t>(y) * kWidth + x) * 3];
            // Red gives the column, green the row, and blue alternates like a chessboard, so a
            // shift, a flip or any smoothing shows up. Pixel (3, 2) is (3, 4, 0).
            c[0] = static_cast<uint8_t>(x);
            c[1] = static_cast<uint8_t>(y * 2);
            c[2] = static_cast<uint8_t>((x + y) % 2 == 0 ? 255 : 0);
            depth[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(x);
        }
    }
    const std::string colourPath = folder / "colour.png", depthPath = folder / "depth.png";
    WritePng(colourPath, kWidth, kHeight, 3, colour);
    WritePng(depthPath, kWidth, kHeight, 1, depth);

    ASSERT_TRUE(GameStandInSetBackdrop(colourPath.c_str(), depthPath.c_str()));
    GameStandInRunFrames(1);
    const Frame shown = LastFrame();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* c = &colour[(static_cast<size_t>(y) * kWidth + x) * 3];
            // The extra parentheses keep the macro from splitting the braces at their commas.
            // ASSERT stops at the first wrong pixel rather than reporting up to 14400 of them.
            ASSERT_EQ(shown.at(x, y), (Rgb{c[0], c[1], c[2]})) << x << ", " << y;
        }
    }

    // A depth image of another size, or a file that is not there, is refused: the backdrop stays.
    const std::string smallPath = folder / "small.png";
    WritePng(smallPath, 2, 2, 1, {0, 0, 0, 0});
    EXPECT_FALSE(GameStandInSetBackdrop(colourPath.c_str(), smallPath.c_str()));
    EXPECT_FALSE(GameStandInSetBackdrop((folder / "absent.png").c_str(), nullptr));
    GameStandInRunFrames(1);
    // Compares the whole frame, so a refused call may not have changed even a part of the
    // backdrop.
    EXPECT_EQ(LastFrame().pixels, shown.pixels);

    ASSERT_TRUE(GameStandInSetBackdrop(nullptr, nullptr));
    GameStandInRunFrames(1);
    const Frame again = LastFrame();
    // The scene again, the mover a frame further.
    const GameStandInSceneView wall = ViewOf(GAME_STANDIN_WALL_PATCH, 0);
    // Only the wall is compared, since the mover has moved on. The wall stands still, so its view
    // for frame 0 serves for both frames.
    EXPECT_EQ(CentreOf(again, wall), CentreOf(scene, wall));
}

// A plain TEST, so no fixture has started the game. The same call succeeds in a running game,
// where it takes the backdrop away.
TEST(GameSceneBackdrop, NeedsAStartedGame) { EXPECT_FALSE(GameStandInSetBackdrop(nullptr, nullptr)); }

TEST_P(GameScene, TheLastFrameIsWrittenAsAPngFile)
{
    const std::string path = folder / "frame.png";
    EXPECT_FALSE(GameStandInWriteLastFrame(path.c_str())); // no frame yet
    GameStandInRunFrames(1);
    ASSERT_TRUE(GameStandInWriteLastFrame(path.c_str()));
    // The folder "absent" does not exist, and the call must fail rather than report a file.
    EXPECT_FALSE(GameStandInWriteLastFrame((folder / "absent/frame.png").c_str()));

    int width = 0, height = 0, channels = 0;
    // The final 0 asks for the channels the file really has; any other number would convert them
    // and hide a wrong format.
    unsigned char* written = stbi_load(path.c_str(), &width, &height, &channels, 0);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(channels, 3);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    const Frame frame = LastFrame();
    bool same = true;
    for (int y = 0; y < height && same; ++y) {
        for (int x = 0; x < width; ++x) {
            // The file's row 0 is the top one, so row 0 of the frame is compared with row 89 of
            // the file.
            const unsigned char* p = written + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
            same = same && frame.at(x, y) == Rgb{p[0], p[1], p[2]};
        }
    }
    stbi_image_free(written);
    EXPECT_TRUE(same);
}

void* Game()
{
    static void* const handle = dlopen(LV_GAME_STANDIN, RTLD_NOW | RTLD_GLOBAL);
    return handle;
}

// The hook is a plain function with the game's signature and can carry no state, so it finds the
// function it replaced here. It must be set before the game starts.
void* oldSetUp = nullptr;

// As an anisotropy hook does it: the game's set-up, then the parameter on the bound 2-D texture.
void SetUpWithAnisotropy(uint32_t target, int32_t filter)
{
    // The game's own set-up runs first, so that the value set afterwards is the one the texture
    // ends with. A cube map fails the test below and keeps its own value.
    reinterpret_cast<void (*)(uint32_t, int32_t)>(oldSetUp)(target, filter);
    if (target == GL_TEXTURE_2D) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
}

TEST(GameSceneTextures, EveryTextureSetUpIsRecordedWithTheAnisotropyItEndsWith)
{
    const uintptr_t base = *static_cast<uintptr_t*>(Symbol(Game(), kImageBaseSymbol));
    for (const bool hooked : {false, true}) {
        SCOPED_TRACE(hooked ? "hooked" : "the game's own");
        // Declared outside the `if` so that the swap lives through the start and the shutdown, to
        // the end of this turn of the loop.
        std::unique_ptr<SlotSwap> swap;
        if (hooked) {
            swap = std::make_unique<SlotSwap>(Game(), reinterpret_cast<void*>(base + kTextureSetUpFunction),
                reinterpret_cast<void*>(&SetUpWithAnisotropy));
            oldSetUp = swap->old();
        }
        const GameStandInOptions options{kWidth, kHeight, true, false};
        ASSERT_TRUE(GameStandInStart(&options));
        // No frame is run, and the records are read after the shutdown, so they must outlast it.
        GameStandInShutdown();
        std::set<uint32_t> names;
        int cubeMaps = 0;
        for (int i = 0; i < GameStandInTextureCount(); ++i) {
            const GameStandInTexture* texture = GameStandInTextureAt(i);
            names.insert(texture->name);
            const bool cube = texture->target == GL_TEXTURE_CUBE_MAP;
            cubeMaps += cube ? 1 : 0;
            // 1 is GL's default, expected without the hook and for the cube map even with it.
            EXPECT_EQ(texture->maxAnisotropy, hooked && !cube ? 8.0f : 1.0f) << i;
        }
        EXPECT_EQ(GameStandInTextureAt(GameStandInTextureCount()), nullptr);
        // A set counts a texture once even if it was set up several times. Name 0 is GL's default
        // texture, not a generated one.
        EXPECT_GE(names.size(), 4u);
        EXPECT_EQ(names.count(0), 0u);
        EXPECT_EQ(cubeMaps, 1);
    }
}

} // namespace
