// Image tests of the whole pipeline: the real libLumenvista.so in the desktop world, its settings
// from an INI file and its shaders from the data folder, rendering the game's built-in scene (or a
// backdrop). Each effect is measured on the frame it gives against a run with the effect off (or
// without the mod), both made by lv_effects_render, one process per run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "log_lines.h"
#include "standin_game.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Renders small scenes in child processes and judges each effect by numbers taken from the frames.
// A RunSetup goes into Render, which builds a folder for the run, starts the renderer and returns
// a Rendered with the pixels, object positions, textures and logs. Helpers then reduce regions of
// the frame to a mean, a largest difference or a measure of detail, which Figure prints and the
// test compares, mostly with a plain run of the same scene. Tests must assert Valid on a run
// before they use its views or pixels. Coordinates count from the bottom left throughout.
constexpr int kWidth = 320;
constexpr int kHeight = 180;
// One step of an 8-bit channel. Tolerances are written as multiples of it: 2 * kLevel lets a
// channel be off by two steps, about 0.0078.
constexpr float kLevel = 1.0f / 255.0f;
constexpr uint32_t kTexture2d = 0x0DE1;      // GL_TEXTURE_2D
constexpr uint32_t kTextureCubeMap = 0x8513; // GL_TEXTURE_CUBE_MAP

const char* const kShaderFiles[] = {"grading.glsl", "fxaa.glsl", "colorCorrection.glsl", "vignette.glsl",
    "bloom.glsl", "bloom_blur.glsl", "bloom_darken.glsl", "DOF.glsl", "DOF_blur.glsl", "emboss.glsl",
    "trails.glsl", "sharpen.glsl", "combined.glsl"};

using Rgb = std::array<float, 3>;

// The weights add up to 1, so a grey pixel keeps its level. The grey backdrops below can therefore
// be compared with luma directly.
float Luma(const Rgb& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }
// Distance between the strongest and the weakest channel: 0 for any grey, 1 for pure red. It is
// not divided by brightness, so a dark colour counts as little saturated.
float Saturation(const Rgb& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

// Hue angle in degrees: 0 red, 120 green, 240 blue.
float HueDegrees(const Rgb& c)
{
    // For pure green this is atan2(1.73, -1), so 120. For pure blue it is atan2(-1.73, -1) = -120,
    // which the next line turns into 240. A grey has no hue and gives 0.
    const float angle =
        std::atan2(std::sqrt(3.0f) * (c[1] - c[2]), 2.0f * c[0] - c[1] - c[2]) * 180.0f / 3.14159265f;
    return angle < 0 ? angle + 360.0f : angle;
}

// A frame with its rows bottom-up, as the scene's views count them.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    // Does not check its arguments: an x one past the end reads the first pixel of the next row
    // up, so callers shrink their region before they look at neighbours.
    const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Image ReadPng(const std::string& path)
{
    Image image;
    int channels = 0;
    // The last argument asks for three bytes per pixel whatever the file holds.
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    // An image of 0 x 0 then fails the size check in Render and is turned down by Valid, so a
    // missing frame cannot pass for a black one.
    if (data == nullptr) return Image{};
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        // The decoder gives the top row first. With 180 rows, y = 0 reads row 179.
        const unsigned char* row = data + static_cast<size_t>(image.height - 1 - y) * image.width * 3;
        for (int x = 0; x < image.width; ++x) {
            for (int c = 0; c < 3; ++c)
                image.pixels[static_cast<size_t>(y) * image.width + x][c] = row[x * 3 + c] / 255.0f;
        }
    }
    stbi_image_free(data);
    return image;
}

// Grey levels 0 to 1, rows bottom-up, written top row first as PNG wants.
void WriteGreyPng(
    const std::string& path, int width, int height, const std::function<float(int x, int y)>& level)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Clamped before the cast, as a level outside 0 to 1 would not fit a byte. The stored
            // level is rounded, so 0.15 becomes 38 of 255, or 0.149. Row y = 0 lands in the last
            // row of the file.
            bytes[static_cast<size_t>(height - 1 - y) * width + x] =
                static_cast<unsigned char>(std::lround(std::clamp(level(x, y), 0.0f, 1.0f) * 255.0f));
        }
    }
    stbi_write_png(path.c_str(), width, height, 1, bytes.data(), width);
}

// Half-open pixel rectangle [x0, x1) × [y0, y1), bottom-up.
struct Region {
    int x0, y0, x1, y1;
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The pixels whose centres lie inside the view, less `inset` pixels on every side.
Region Inside(const GameStandInSceneView& v, int inset)
{
    // The centre of pixel x lies at x + 0.5. A view from 10.2 to 20.7 gives [10, 21): pixel 10 has
    // its centre at 10.5 and pixel 20 at 20.5, both inside. An inset of 2 leaves [12, 19).
    return {static_cast<int>(std::ceil(v.left - 0.5f)) + inset,
        static_cast<int>(std::ceil(v.bottom - 0.5f)) + inset,
        static_cast<int>(std::floor(v.right - 0.5f)) + 1 - inset,
        static_cast<int>(std::floor(v.top - 0.5f)) + 1 - inset};
}

// The result may stick out of the frame. MeanOver cuts that off, but MaxDifference and
// BrightestLevel do not, so they must not be given a region grown past the border.
Region Grown(const Region& r, int by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

// Fits the default frame size only, like the limits in MeanOver. Tests that render larger frames
// go over the pixels with loops of their own.
constexpr Region kWhole{0, 0, kWidth, kHeight};

// Mean of value(x, y) over the pixels of `r` for which `keep` holds (all when none is given).
template <typename F>
float MeanOver(const Region& r, F value, const std::function<bool(int, int)>& keep = nullptr)
{
    // Summed in double: a whole frame has 57600 pixels, and a float total would lose the small
    // differences that the tests look for.
    double sum = 0;
    int count = 0;
    // Cuts the region to the default frame, so a ring around an object near the border counts just
    // the pixels that exist.
    for (int y = std::max(r.y0, 0); y < std::min(r.y1, kHeight); ++y) {
        for (int x = std::max(r.x0, 0); x < std::min(r.x1, kWidth); ++x) {
            if (keep && !keep(x, y)) continue;
            sum += value(x, y);
            ++count;
        }
    }
    // An empty region, or a filter that keeps nothing, gives 0 and not a division by zero. Tests
    // that divide by a mean need a region with light in it.
    return count == 0 ? 0.0f : static_cast<float>(sum / count);
}

float MeanLuma(const Image& image, const Region& r)
{
    return MeanOver(r, [&](int x, int y) { return Luma(image.at(x, y)); });
}

float LumaDeviation(const Image& image, const Region& r)
{
    // Standard deviation of the luma in two passes, the mean first and then the squared distances
    // from it. It grows when contrast spreads the levels apart.
    const float mean = MeanLuma(image, r);
    return std::sqrt(MeanOver(r, [&](int x, int y) { return std::pow(Luma(image.at(x, y)) - mean, 2.0f); }));
}

Rgb MeanColour(const Image& image, const Region& r)
{
    Rgb mean{};
    for (int c = 0; c < 3; ++c) mean[c] = MeanOver(r, [&](int x, int y) { return image.at(x, y)[c]; });
    return mean;
}

// Mean squared luma step to the right and upper neighbours: fine detail and sharp edges.
float HighFrequencyEnergy(const Image& image, const Region& r)
{
    // The last column and row are left out because each pixel looks one to the right and one up.
    // On a checkerboard of 0.3 and 0.7 every step is 0.4, so the result is 0.16; blurring drives
    // it towards 0.
    const Region inner{r.x0, r.y0, r.x1 - 1, r.y1 - 1};
    return MeanOver(inner, [&](int x, int y) {
        const float l = Luma(image.at(x, y));
        return 0.5f *
            (std::pow(Luma(image.at(x + 1, y)) - l, 2.0f) + std::pow(Luma(image.at(x, y + 1)) - l, 2.0f));
    });
}

// Mean squared luma step to the right neighbour: detail across the view, which ground seen at a
// slant loses first when its texture is filtered isotropically.
float HorizontalDetail(const Image& image, const Region& r)
{
    // Only the last column is dropped, as this measure never looks at the row above.
    const Region inner{r.x0, r.y0, r.x1 - 1, r.y1};
    return MeanOver(
        inner, [&](int x, int y) { return std::pow(Luma(image.at(x + 1, y)) - Luma(image.at(x, y)), 2.0f); });
}

// Largest channel difference over the region.
float MaxDifference(const Image& a, const Image& b, const Region& r)
{
    // Goes over the region as given, so it must lie inside both frames. One wrong pixel is enough
    // to raise the result, which suits claims that nothing changed; a mean would hide it.
    float worst = 0;
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(a.at(x, y)[c] - b.at(x, y)[c]));
        }
    }
    return worst;
}

float BrightestLevel(const Image& image, const Region& r)
{
    float brightest = 0;
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x)
            brightest = std::max({brightest, image.at(x, y)[0], image.at(x, y)[1], image.at(x, y)[2]});
    }
    return brightest;
}

float MeanLumaDifference(
    const Image& a, const Image& b, const Region& r, const std::function<bool(int, int)>& keep = nullptr)
{
    // Takes the absolute value per pixel, so places that got lighter do not cancel places that got
    // darker.
    return MeanOver(
        r, [&](int x, int y) { return std::fabs(Luma(a.at(x, y)) - Luma(b.at(x, y))); }, keep);
}

const char* ObjectName(int object)
{
    switch (object) {
    case GAME_STANDIN_NEAR_BOX:
        return "near box";
    case GAME_STANDIN_MIDDLE_BOX:
        return "middle box";
    case GAME_STANDIN_FAR_BOX:
        return "far box";
    // Only the depth of field test prints names, and it uses just the three boxes.
    default:
        return "object";
    }
}

// Printed whether or not the checks pass, so a log shows how far each measure is from its limit.
void Figure(const std::string& text) { printf("[ figure   ] %s\n", text.c_str()); }

std::string Text(float value)
{
    char text[32];
    // Four significant digits keep small energies readable, where a fixed number of decimals would
    // show them as 0.
    snprintf(text, sizeof text, "%.4g", static_cast<double>(value));
    return text;
}

// What one run gives: the frame, the scene's views and textures, the mod's log, the game's output.
struct Rendered {
    // Starts at -1, so a result that was never filled in does not look like a successful exit.
    int exitCode = -1;
    Image frame;
    // Keyed by the scene's object number. An object for which the renderer prints no view is
    // absent here.
    std::map<int, GameStandInSceneView> views;   // in the last frame
    std::vector<GameStandInSceneView> moverPath; // the mover in every frame
    std::vector<GameStandInTexture> textures;
    // Stays -1 when the renderer did not get as far as printing its count.
    int gameShaderFailures = -1;
    std::string log, err;

    // views.at throws for an object that is not there, which is why Valid has to come first.
    Region inside(int object, int inset) const { return Inside(views.at(object), inset); }
};

// How a run is set up: the INI text of the mod's settings, whether the mod is in the mods folder,
// what happens to the shader folder after the pack is copied into it, an optional backdrop.
struct RunSetup {
    explicit RunSetup(std::string text, bool withMod = true, int frameCount = 3)
        : settings(std::move(text))
        , mod(withMod)
        , frames(frameCount)
    {
    }
    std::string settings;
    // When false the library is not put into the mods folder at all, so the game runs without any
    // hook.
    bool mod;
    int frames;
    // Called after the files are copied and before the game starts, with a path that ends in '/',
    // so a file name can be appended directly.
    std::function<void(const std::string& shaderFolder)> editShaders;
    std::string backdrop, backdropDepth;
    // For any other size the region helpers tied to kWidth and kHeight no longer fit the frame,
    // and the test has to loop over the pixels itself.
    int width = kWidth, height = kHeight;
};

class EffectsImage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

    Rendered Render(const RunSetup& setup)
    {
        // A folder per run, run0, run1 and so on, so that logs, settings and frames of one run
        // cannot be taken for those of another in the same test.
        const std::string run = folder / ("run" + std::to_string(runs++));
        for (const char* sub : {"/mods", "/data/shaders", "/log", "/config"})
            fs::create_directories(run + sub);
        if (setup.mod) fs::create_symlink(LV_MOD, run + "/mods/libLumenvista.so");
        // Copied and not linked, because editShaders may change or delete these files, and the
        // originals serve all the other runs.
        for (const char* file : kShaderFiles)
            fs::copy_file(std::string(LV_SHADER_DIR) + file, run + "/data/shaders/" + file);
        if (setup.editShaders) setup.editShaders(run + "/data/shaders/");
        // The name is the mod's id plus ".ini", where the config store looks for it. It has to be
        // there before the process starts.
        test::WriteFile(run + "/config/morvek.Lumenvista.ini", setup.settings);

        // The renderer reads its command line in pairs of name and value, so every option here
        // must be followed by exactly one value.
        std::vector<std::string> arguments = {LV_EFFECTS_RENDER, "--game", LV_GAME_STANDIN, "--mods",
            run + "/mods", "--data", run + "/data/", "--log", run + "/log/", "--config", run + "/config/",
            "--size", std::to_string(setup.width) + "x" + std::to_string(setup.height), "--frames",
            std::to_string(setup.frames), "--out", run + "/frame.png"};
        if (!setup.backdrop.empty()) arguments.insert(arguments.end(), {"--backdrop", setup.backdrop});
        if (!setup.backdropDepth.empty())
            arguments.insert(arguments.end(), {"--backdrop-depth", setup.backdropDepth});
        const test::ProgramResult result = test::Run(arguments, folder);

        Rendered out;
        out.exitCode = result.exitCode;
        out.err = result.err;
        out.frame = ReadPng(run + "/frame.png");
        out.log = test::ReadFile(run + "/log/morvek.Lumenvista.log");
        // Reads back the records that the renderer prints, each a word followed by its numbers.
        // Fields must be taken in the order in which PrintView writes them.
        std::istringstream lines(result.out);
        std::string kind;
        while (lines >> kind) {
            if (kind == "view" || kind == "path") {
                int number = 0;
                GameStandInSceneView v{};
                lines >> number >> v.left >> v.bottom >> v.right >> v.top >> v.depth;
                if (kind == "view") {
                    out.views[number] = v;
                } else {
                    // The frame number is dropped: records come in frame order, so the index is
                    // the frame as long as every frame gave a view. The trails test checks the
                    // count before it relies on that.
                    out.moverPath.push_back(v);
                }
            } else if (kind == "texture") {
                GameStandInTexture t{};
                lines >> t.target >> t.name >> t.maxAnisotropy;
                out.textures.push_back(t);
            } else if (kind == "failures") {
                lines >> out.gameShaderFailures;
            }
        }
        // These are EXPECT because ASSERT cannot be used in a function that returns a value. The
        // failure is recorded here, and the caller stops through its own check of Valid.
        EXPECT_EQ(out.exitCode, 0) << result.err;
        EXPECT_EQ(out.frame.width, setup.width);
        EXPECT_EQ(out.frame.height, setup.height);
        // The renderer asks for seven objects and prints nothing for one without a view, so a
        // smaller number means that part of the scene was lost.
        EXPECT_EQ(out.views.size(), 7u) << result.out;
        return out;
    }

    Rendered Render(const std::string& settings) { return Render(RunSetup(settings)); }

    test::Folder folder;
    int runs = 0;
};

bool Valid(const Rendered& run)
{
    // Guards what would otherwise throw or read past the end: views.at for a missing object, and
    // pixel access in an empty frame.
    return run.exitCode == 0 && !run.frame.pixels.empty() && run.views.size() == 7;
}

// --- the reference ---------------------------------------------------------------------------

TEST_F(EffectsImage, EveryEffectOffLeavesTheFrameAsTheGameDrewIt)
{
    const Rendered without = Render(RunSetup("", false));
    // Anisotropy off too: llvmpipe's anisotropic filtering changes the ground even at level 4.
    const Rendered plain = Render("[Misc]\nAnisotropy=0\n");
    ASSERT_TRUE(Valid(without) && Valid(plain));
    const float difference = MaxDifference(without.frame, plain.frame, kWhole);
    Figure("mod with every effect off against no mod: largest difference " + Text(difference / kLevel) +
        " levels");
    EXPECT_EQ(difference, 0.0f);
    EXPECT_NE(plain.log.find(testlog::Title()), std::string::npos);
}

// --- vignette --------------------------------------------------------------------------------

TEST_F(EffectsImage, VignetteDarkensCornersAgainstTheCentreMoreWithMorePower)
{
    const Rendered plain = Render("");
    ASSERT_TRUE(Valid(plain));
    // Each corner region is a tenth of the width by a tenth of the height, 32 x 18 pixels.
    const std::vector<Region> corners = {{0, 0, 32, 18}, {kWidth - 32, 0, kWidth, 18},
        {0, kHeight - 18, 32, kHeight}, {kWidth - 32, kHeight - 18, kWidth, kHeight}};
    const Region centre{kWidth / 2 - 32, kHeight / 2 - 18, kWidth / 2 + 32, kHeight / 2 + 18};
    // Starts at 1, so the first power must already darken the corners, and each further one must
    // darken them more than the one before.
    float lastCorners = 1.0f;
    for (const float power : {0.5f, 1.0f}) {
        const Rendered out = Render("[Vignette]\nEnable=1\nPower=" + std::to_string(power) + "\n");
        ASSERT_TRUE(Valid(out));
        float cornerKept = 0;
        // Each corner is compared with the same corner of the plain frame and the four ratios are
        // averaged, so the scene's own light and dark corners count alike.
        for (const Region& corner : corners)
            cornerKept += MeanLuma(out.frame, corner) / MeanLuma(plain.frame, corner) / 4;
        const float centreKept = MeanLuma(out.frame, centre) / MeanLuma(plain.frame, centre);
        Figure("vignette power " + Text(power) + ": brightness kept in the corners " + Text(cornerKept) +
            ", in the centre " + Text(centreKept));
        EXPECT_GT(centreKept, 0.9f);
        // With 0.95 kept in the centre, the corners must be below 0.75. An even darkening of the
        // whole frame therefore does not pass as a vignette.
        EXPECT_LT(cornerKept, centreKept - 0.2f);
        EXPECT_LT(cornerKept, lastCorners);
        lastCorners = cornerKept;
    }
}

// --- colour correction -----------------------------------------------------------------------

TEST_F(EffectsImage, ColourCorrectionMovesEachPropertyAsItsSettingSays)
{
    const Rendered plain = Render("");
    ASSERT_TRUE(Valid(plain));
    // Taken from the plain run and used on all others, since colour correction moves nothing. Four
    // pixels are left off each side to keep the box's edges out of its mean colour.
    const Region box = plain.inside(GAME_STANDIN_NEAR_BOX, 4);
    struct Property {
        const char* name;
        std::function<float(const Image&)> measure;
    };
    const Property meanLuma{"mean luma", [](const Image& i) { return MeanLuma(i, kWhole); }};
    const Property saturation{"mean saturation", [](const Image& i) {
                                  return MeanOver(
                                      kWhole, [&](int x, int y) { return Saturation(i.at(x, y)); });
                              }};
    const Property contrast{"luma deviation", [](const Image& i) { return LumaDeviation(i, kWhole); }};
    // Hue is measured on the mean colour of one object, because the mean over a whole scene would
    // be nearly grey and its angle would say little.
    const Property hue{"near box hue", [box](const Image& i) { return HueDegrees(MeanColour(i, box)); }};
    struct Case {
        std::string settings;
        // A reference to one of the locals above, which live as long as the table does.
        const Property& property;
        float low, high; // the change of the property, out less plain
    };
    // The limits are wider than the setting because channels stop at 0 and 1: Brightness=0.15 may
    // raise the mean by as little as 0.12, and -0.1 may lower it by as little as 0.04.
    const Case cases[] = {
        {"Brightness=0.15", meanLuma, 0.12f, 0.16f}, {"Brightness=-0.1", meanLuma, -0.1f, -0.04f},
        {"Gamma=2.0", meanLuma, 0.1f, 0.3f}, {"Saturation=0.0", saturation, -1.0f, -0.05f},
        {"Saturation=1.8", saturation, 0.03f, 1.0f}, {"Contrast=1.5", contrast, 0.02f, 1.0f},
        {"Contrast=0.5", contrast, -1.0f, -0.02f},
        {"Hue=85", hue, 100.0f, 140.0f}, // a third of a turn: red towards green
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const Rendered out = Render("[ColorCorrection]\nEnable=1\n" + c.settings + "\n");
        ASSERT_TRUE(Valid(out));
        // Measured anew for every case, as each one looks at another property of the same plain
        // frame.
        const float before = c.property.measure(plain.frame);
        const float after = c.property.measure(out.frame);
        Figure("colour correction " + c.settings + ": " + c.property.name + " " + Text(before) + " -> " +
            Text(after));
        // A plain subtraction, also for the hue angle. It holds as long as the turn does not pass
        // 360 degrees, as from red towards green.
        EXPECT_GE(after - before, c.low);
        EXPECT_LE(after - before, c.high);
    }
}

// --- FXAA ------------------------------------------------------------------------------------

// A straight edge through the screen centre at an angle: signed distance of a point from it, in
// pixels; the light side is where it is positive.
float FromEdge(float degrees, float x, float y)
{
    const float a = degrees * 3.14159265f / 180.0f;
    // The product with the edge's unit normal, so the result is in pixels. At 0 degrees it is
    // simply y - 90: the point (160, 100) lies 10 pixels inside the light side.
    return std::cos(a) * (y - kHeight / 2.0f) - std::sin(a) * (x - kWidth / 2.0f);
}

// Both stay clear of black and white, so an effect that overshoots at the edge shows up and is not
// cut off.
constexpr float kDark = 0.15f, kLight = 0.85f;

TEST_F(EffectsImage, FxaaLowersTheStairEnergyOfAHardDiagonalAndKeepsFlatAreas)
{
    for (const float degrees : {25.0f, 35.0f, 60.0f}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        // The angle is part of the name, so that the three backdrops of this test do not overwrite
        // each other.
        const std::string backdrop = folder / ("edge" + std::to_string(static_cast<int>(degrees)) + ".png");
        // One sample at each pixel's centre, so every pixel is fully light or fully dark and the
        // edge climbs in hard stairs.
        WriteGreyPng(backdrop, kWidth, kHeight,
            [&](int x, int y) { return FromEdge(degrees, x + 0.5f, y + 0.5f) > 0 ? kLight : kDark; });
        // Each pixel at the share of it that the light side covers, from 8 × 8 samples.
        const auto covered = [&](int x, int y) {
            // i % 8 picks the column and i / 8 the row of the sample grid. A pixel cut in half has
            // about 32 of 64 samples on the light side and should be at 0.15 + 0.7 / 2 = 0.5.
            int inside = 0;
            for (int i = 0; i < 64; ++i)
                inside += FromEdge(degrees, x + (i % 8 + 0.5f) / 8, y + (i / 8 + 0.5f) / 8) > 0;
            return kDark + (kLight - kDark) * inside / 64.0f;
        };
        const auto stairEnergy = [&](const Image& image) {
            // Mean squared distance from the ideally smoothed edge, over a band of three pixels to
            // either side. Pixels farther off are right in both frames and would only thin out the
            // result.
            return MeanOver(
                kWhole, [&](int x, int y) { return std::pow(Luma(image.at(x, y)) - covered(x, y), 2.0f); },
                [&](int x, int y) { return std::fabs(FromEdge(degrees, x + 0.5f, y + 0.5f)) < 3; });
        };
        // Starts at four pixels, one beyond the band above, so pixels in between are judged by
        // neither measure.
        const auto flat = [&](int x, int y) { return std::fabs(FromEdge(degrees, x + 0.5f, y + 0.5f)) > 4; };

        RunSetup off{""}, on{"[Fxaa]\nEnable=1\n"};
        // Both runs get the same backdrop and differ in the setting alone, so any change comes
        // from the effect.
        off.backdrop = on.backdrop = backdrop;
        const Rendered offRun = Render(off), onRun = Render(on);
        ASSERT_TRUE(Valid(offRun) && Valid(onRun));
        const float before = stairEnergy(offRun.frame), after = stairEnergy(onRun.frame);
        float flatWorst = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (flat(x, y))
                    flatWorst =
                        std::max(flatWorst, MaxDifference(onRun.frame, offRun.frame, {x, y, x + 1, y + 1}));
            }
        }
        Figure("fxaa edge at " + Text(degrees) + " degrees: stair energy " + Text(before) + " -> " +
            Text(after) + "; largest change of the flat areas " + Text(flatWorst / kLevel) + " levels");
        // Makes sure there are stairs to remove. If the backdrop came out smooth or blank, a drop
        // of ten percent would mean nothing.
        EXPECT_GT(before, 0.005f);
        EXPECT_LT(after, 0.9f * before);
        EXPECT_LE(flatWorst, kLevel);
    }
}

// --- quality against references ----------------------------------------------------------------

// A grey picture drawn as a function of the position in pixels (y up), for the input of an effect
// (sampled at pixel centres, as a renderer without anti-aliasing draws it) and for its reference
// (the mean of 8 x 8 samples per pixel).
using Drawing = std::function<float(float x, float y)>;

struct Grey {
    int width = 0, height = 0;
    std::vector<float> levels; // rows bottom-up

    float at(int x, int y) const { return levels[static_cast<size_t>(y) * width + x]; }
};

Grey Sampled(const Drawing& draw, int width, int height, int samples)
{
    Grey grey{width, height, std::vector<float>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            // With one sample the offset is (0 + 0.5) / 1, the pixel's centre. With eight, the
            // points lie at 1/16, 3/16 and so on up to 15/16 in both directions.
            for (int i = 0; i < samples * samples; ++i)
                sum += draw(x + (i % samples + 0.5f) / samples, y + (i / samples + 0.5f) / samples);
            grey.levels[static_cast<size_t>(y) * width + x] = sum / (samples * samples);
        }
    }
    return grey;
}

Grey LumaOf(const Image& image)
{
    // Keeps the bottom-up row order of the image, so the same x and y name the same pixel in
    // input, reference and output.
    Grey grey{image.width, image.height, {}};
    for (const Rgb& c : image.pixels) grey.levels.push_back(Luma(c));
    return grey;
}

// Inside a square of the given side centred at (cx, cy) and turned by `degrees`.
bool InTurnedSquare(float x, float y, float cx, float cy, float side, float degrees)
{
    // Turns the point back by the square's angle around its centre, so the test becomes a plain
    // one against axis-parallel sides. For a side of 44, u and v must both stay within 22.
    const float a = degrees * 3.14159265f / 180.0f;
    const float u = std::cos(a) * (x - cx) + std::sin(a) * (y - cy);
    const float v = -std::sin(a) * (x - cx) + std::cos(a) * (y - cy);
    return std::fabs(u) < side / 2 && std::fabs(v) < side / 2;
}

// On a line one pixel wide through (cx, cy), `length` long, at `degrees`.
bool OnLine(float x, float y, float cx, float cy, float length, float degrees)
{
    // Uses the same turn as the square. u runs along the line and v across it, and half a pixel to
    // either side makes the width of one.
    const float a = degrees * 3.14159265f / 180.0f;
    const float u = std::cos(a) * (x - cx) + std::sin(a) * (y - cy);
    const float v = -std::sin(a) * (x - cx) + std::cos(a) * (y - cy);
    return std::fabs(u) < length / 2 && std::fabs(v) < 0.5f;
}

// The FXAA chart, 960 x 540 in tiles of 240 x 180: a tile per edge angle (two turned squares of
// other greys, each edge at its own offset to the pixel grid), a tile of one-pixel lines, and a
// band-limited texture over the last three tiles.
constexpr int kChartWidth = 960, kChartHeight = 540, kTile = 240, kTileHeight = 180;
// The index is the tile number, 0 to 7, in TileOf's order from the bottom left. The number of
// angles must equal kLineTile, which is the next tile.
constexpr float kChartAngles[] = {2, 3, 5, 10, 22, 33, 45, 60};
constexpr int kLineTile = 8;
constexpr float kLineAngles[] = {4, 14, 30, 52};

int TileOf(float x, float y)
{
    // Four columns and three rows: the point (500, 200) is in column 2 and row 1, so tile 6.
    // std::min keeps a point on the far border in the last column or row.
    return std::min(static_cast<int>(x) / kTile, 3) + 4 * std::min(static_cast<int>(y) / kTileHeight, 2);
}

float Chart(float x, float y)
{
    const int tile = TileOf(x, y);
    // Tile 6 has its centre at (600, 270). A square of side 118 turned by 45 degrees reaches 83.4
    // from there, still inside the 90 to the tile's upper and lower border, so no square is cut
    // off.
    const float cx = (tile % 4) * kTile + kTile / 2.0f, cy = (tile / 4) * kTileHeight + kTileHeight / 2.0f;
    if (tile < kLineTile) {
        const float degrees = kChartAngles[tile];
        // The small square must be tested first, since it lies inside the large one. The odd
        // fractions shift the two against the pixel grid by different amounts.
        if (InTurnedSquare(x, y, cx + 0.31f, cy + 0.17f, 44, degrees)) return 0.45f;
        if (InTurnedSquare(x, y, cx - 0.23f, cy + 0.41f, 118, degrees)) return 0.85f;
        return 0.15f;
    }
    if (tile == kLineTile) {
        // All lines share one level, so where two cross it does not matter which is found first.
        // Parts that leave the tile are cut off, because the tile is chosen before the line.
        for (size_t i = 0; i < std::size(kLineAngles); ++i) {
            if (OnLine(x, y, cx + 0.37f * i, cy - 60 + 40.0f * i + 0.29f, 200, kLineAngles[i])) return 0.9f;
        }
        return 0.2f;
    }
    // Periods of 9 to 31 pixels: a point sample is within a level of the pixel's mean.
    constexpr float kTwoPi = 6.2831853f;
    // The three amplitudes add up to 0.3, so the texture stays between 0.2 and 0.8 and never
    // clips.
    return 0.5f + 0.12f * std::sin(kTwoPi * (x / 17.0f + y / 29.0f)) +
        0.1f * std::sin(kTwoPi * (x / 13.0f - y / 23.0f)) + 0.08f * std::sin(kTwoPi * (x / 31.0f + y / 9.0f));
}

struct ErrorSum {
    double squared = 0;
    double absolute = 0;
    int count = 0;
    void add(float error)
    {
        // Squares make rms weigh a few large errors heavily, which suits stairs on edges. The
        // absolute sum treats all errors alike, which suits a slight softening of texture.
        squared += static_cast<double>(error) * error;
        absolute += std::fabs(error);
        ++count;
    }
    // Without any values both results are 0 and not a division by zero.
    float rms() const { return count == 0 ? 0.0f : static_cast<float>(std::sqrt(squared / count)); }
    float mean() const { return count == 0 ? 0.0f : static_cast<float>(absolute / count); }
};

TEST_F(EffectsImage, FxaaBringsAliasedEdgesTowardsTheirCoverageAndKeepsTexture)
{
    RunSetup setup("[Fxaa]\nEnable=1\n");
    setup.width = kChartWidth;
    setup.height = kChartHeight;
    setup.backdrop = folder / "chart.png";
    // The same drawing twice: one sample per pixel goes to the game as the aliased picture, and 64
    // samples give what a perfectly smoothed one would show.
    const Grey input = Sampled(Chart, kChartWidth, kChartHeight, 1);
    const Grey reference = Sampled(Chart, kChartWidth, kChartHeight, 8);
    WriteGreyPng(setup.backdrop, kChartWidth, kChartHeight, [&](int x, int y) { return input.at(x, y); });
    const Rendered out = Render(setup);
    ASSERT_TRUE(Valid(out));
    const Grey output = LumaOf(out.frame);
    // The input as the frame holds it: 8 bits.
    const auto stored = [&](int x, int y) { return std::round(input.at(x, y) * 255.0f) / 255.0f; };

    // Edge pixels: where the reference is not flat around the pixel.
    const auto nearEdge = [&](int x, int y) {
        float low = 1, high = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                // Clamped at the chart's border, where the missing neighbours are replaced by the
                // nearest pixel.
                const float v = reference.at(
                    std::clamp(x + dx, 0, kChartWidth - 1), std::clamp(y + dy, 0, kChartHeight - 1));
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        return high - low > 0.5f * kLevel;
    };
    // One sum for each of the eight angles plus one for the tile of lines, so the index is the
    // tile number.
    std::vector<ErrorSum> before(kLineTile + 1), after(kLineTile + 1);
    ErrorSum edgesBefore, edgesAfter, textureBefore, textureAfter, wholeBefore, wholeAfter;
    for (int y = 0; y < kChartHeight; ++y) {
        for (int x = 0; x < kChartWidth; ++x) {
            const float in = stored(x, y) - reference.at(x, y);
            const float now = output.at(x, y) - reference.at(x, y);
            wholeBefore.add(in);
            wholeAfter.add(now);
            const int tile = TileOf(x + 0.5f, y + 0.5f);
            if (tile <= kLineTile) {
                // Flat pixels inside the squares have next to no error in either frame. Counted,
                // they would make every angle look better than it is. They still enter the sums
                // for the whole image above.
                if (!nearEdge(x, y)) continue;
                before[tile].add(in);
                after[tile].add(now);
                edgesBefore.add(in);
                edgesAfter.add(now);
            } else if (y >= 2 * kTileHeight + 4 && y < kChartHeight - 4 && x >= kTile + 4 &&
                x < kChartWidth - 4 && std::fabs(in) <= kLevel) {
                // Reached only four pixels or more away from other tiles and from the border, so
                // edges there have no influence, and only where the input was within a level of
                // the reference. Any larger error afterwards comes from the effect.
                textureBefore.add(in);
                textureAfter.add(now);
            }
        }
    }
    for (int tile = 0; tile <= kLineTile; ++tile) {
        // The share of the error that was removed: from 40 levels to 26 is 1 - 26 / 40 = 0.35.
        const float lower = 1 - after[tile].rms() / before[tile].rms();
        const std::string name = tile < kLineTile ? "edges at " + Text(kChartAngles[tile]) + " degrees"
                                                  : std::string("one-pixel lines");
        Figure("fxaa " + name + ": edge error (rms) " + Text(before[tile].rms() / kLevel) + " -> " +
            Text(after[tile].rms() / kLevel) + " levels, " + Text(100 * lower) + " % lower");
        // The tile of lines is printed but not held to a limit. It does count in the total over
        // all edges below.
        if (tile < kLineTile) {
            EXPECT_GE(lower, 0.28f) << name;
        }
    }
    const float edgesLower = 1 - edgesAfter.rms() / edgesBefore.rms();
    // How many levels the texture moved away from its reference on average. Negative would mean
    // that it came closer.
    const float softened = (textureAfter.mean() - textureBefore.mean()) / kLevel;
    const auto psnr = [](const ErrorSum& e) { return 10.0f * std::log10(1.0f / (e.rms() * e.rms())); };
    const float gain = psnr(wholeAfter) - psnr(wholeBefore);
    Figure("fxaa: edge error " + Text(100 * edgesLower) + " % lower overall; texture error (mean) " +
        Text(textureBefore.mean() / kLevel) + " -> " + Text(textureAfter.mean() / kLevel) + " levels (" +
        Text(softened) + "); whole image " + Text(psnr(wholeBefore)) + " -> " + Text(psnr(wholeAfter)) +
        " dB (" + Text(gain) + ")");
    EXPECT_GE(edgesLower, 0.4f);
    EXPECT_LE(softened, 0.12f);
    // The gain depends only on the ratio of the two errors: 2.9 dB means an rms error about 28
    // percent lower over the whole image.
    EXPECT_GE(gain, 2.9f);
}

// The broad FXAA chart: cells of 160 x 160, each a band at one edge angle (every 5 degrees from 1
// to 86, rising and falling, a dark band on light and a light band on dark, three contrasts), and
// cells of band-limited texture, one-pixel lines and pixel-aligned glyphs. It comes in two halves
// side by side, made alike but with other contrasts, band widths, offsets to the pixel grid,
// texture periods and line angles: the filter was tuned on the left half, and the right half is
// the one whose figures must hold.
constexpr int kCell = 160, kCellColumns = 10, kCellRows = 8, kHalfWidth = kCell * kCellColumns;
constexpr int kBroadWidth = 2 * kHalfWidth, kBroadHeight = kCell * kCellRows;
constexpr int kBroadAngles = 18; // 1, 6, ..., 86 degrees
constexpr int kEdgeCells = 4 * kBroadAngles, kTextureCells = 2, kLineCells = 4;
constexpr int kGlyphCells = kCellColumns * kCellRows - kEdgeCells - kTextureCells - kLineCells;
static_assert(kGlyphCells == 2);

enum class CellKind { Edge, Texture, Lines, Glyphs };

struct BroadCell {
    CellKind kind;
    int half;      // 0: tuned on, 1: held out
    int index;     // within the half
    float cx, cy;  // the centre of the cell's shapes, off the pixel grid
    float degrees; // edge cells: the band's angle, up from the x axis (negative: falling)
    float inside, outside;
};

struct Contrast {
    float dark, light;
};
constexpr Contrast kBroadContrasts[2][3] = {
    {{0.15f, 0.85f}, {0.35f, 0.65f}, {0.05f, 0.45f}}, {{0.1f, 0.9f}, {0.55f, 0.95f}, {0.3f, 0.62f}}};
constexpr float kBandHalfWidth[2] = {11.0f, 13.5f};
constexpr float kBroadLineAngles[2][2][3] = {{{4, 17, 33}, {57, 73, 86}}, {{8, 24, 40}, {51, 67, 88}}};

float Fraction(float value) { return value - std::floor(value); }

BroadCell BroadCellAt(int x, int y)
{
    const int half = std::min(x / kHalfWidth, 1);
    const int column = std::min((x - half * kHalfWidth) / kCell, kCellColumns - 1);
    const int row = std::min(y / kCell, kCellRows - 1);
    BroadCell cell{};
    cell.half = half;
    cell.index = column + kCellColumns * row;
    cell.cx = half * kHalfWidth + column * kCell + kCell / 2.0f + Fraction(0.37f * cell.index + 0.53f * half);
    cell.cy = row * kCell + kCell / 2.0f + Fraction(0.71f * cell.index + 0.29f * half);
    if (cell.index < kEdgeCells) {
        const int angle = cell.index / 4, variant = cell.index % 4;
        const Contrast& c = kBroadContrasts[half][(variant + angle) % 3];
        cell.kind = CellKind::Edge;
        cell.degrees = (1.0f + 5.0f * angle) * (variant % 2 == 0 ? 1.0f : -1.0f);
        const bool darkBand = variant / 2 == 0;
        cell.inside = darkBand ? c.dark : c.light;
        cell.outside = darkBand ? c.light : c.dark;
    } else if (cell.index < kEdgeCells + kTextureCells) {
        cell.kind = CellKind::Texture;
    } else if (cell.index < kEdgeCells + kTextureCells + kLineCells) {
        const int line = cell.index - kEdgeCells - kTextureCells;
        cell.kind = CellKind::Lines;
        cell.inside = line / 2 == 0 ? 0.9f : 0.15f;
        cell.outside = line / 2 == 0 ? 0.2f : 0.75f;
    } else {
        const bool light = cell.index % 2 == 0;
        cell.kind = CellKind::Glyphs;
        cell.inside = light ? 0.9f : 0.1f;
        cell.outside = light ? 0.15f : 0.8f;
    }
    return cell;
}

// Signed distance from the band's middle line across it, in pixels.
float AcrossBand(const BroadCell& cell, float x, float y)
{
    const float a = cell.degrees * 3.14159265f / 180.0f;
    return -std::sin(a) * (x - cell.cx) + std::cos(a) * (y - cell.cy);
}

// Letters of 5 x 7 pixels, a row a number with the leftmost pixel in bit 4, top row first.
struct Letter {
    char name;
    uint8_t rows[7];
};
constexpr Letter kLetters[] = {{'A', {14, 17, 17, 31, 17, 17, 17}}, {'E', {31, 16, 16, 30, 16, 16, 31}},
    {'I', {14, 4, 4, 4, 4, 4, 14}}, {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}},
    {'N', {17, 25, 21, 19, 17, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}}, {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}}};
constexpr char kGlyphText[] = "LUMENVISTA MOTOR RAIL TOUR NORMAL SET VISION ";

// Lines of text in letters of 5 x 7 pixels in boxes of 6 x 9, on the pixel grid; each line starts
// further into the text.
bool GlyphPixel(const BroadCell& cell, int x, int y)
{
    const int left = static_cast<int>(cell.cx) - 72, top = static_cast<int>(cell.cy) + 72;
    const int u = x - left, v = top - 1 - y;
    if (u < 0 || v < 0 || u >= 144 || v >= 144 || u % 6 == 5 || v % 9 >= 7) return false;
    const size_t count = sizeof kGlyphText - 1;
    const char name = kGlyphText[(u / 6 + 5 * (v / 9) + 11 * cell.half) % count];
    for (const Letter& letter : kLetters) {
        if (letter.name == name) return (letter.rows[v % 9] >> (4 - u % 6)) & 1;
    }
    return false;
}

constexpr float kTexturePeriods[2][6] = {{17, 29, 13, 23, 31, 9}, {19, 27, 11, 25, 28, 10}};

// The line i of a line cell: its centre and its angle. The shallow set is stacked up the cell,
// the steep set across it, each line spanning at most 40 pixels across its stack.
struct BroadLine {
    float x, y, degrees, length;
};

BroadLine BroadLineOf(const BroadCell& cell, int i)
{
    const int set = (cell.index - kEdgeCells - kTextureCells) % 2;
    const float degrees = kBroadLineAngles[cell.half][set][i];
    const float a = degrees * 3.14159265f / 180.0f;
    const float offset = 50.0f * static_cast<float>(i - 1);
    if (set == 0) return {cell.cx, cell.cy + offset, degrees, std::min(140.0f, 40.0f / std::sin(a))};
    return {cell.cx + offset, cell.cy, degrees, std::min(140.0f, 40.0f / std::cos(a))};
}

float BroadLevel(const BroadCell& cell, float x, float y)
{
    switch (cell.kind) {
    case CellKind::Edge:
        return std::fabs(AcrossBand(cell, x, y)) < kBandHalfWidth[cell.half] ? cell.inside : cell.outside;
    case CellKind::Texture: {
        constexpr float kTwoPi = 6.2831853f;
        const float* p = kTexturePeriods[cell.half];
        return 0.5f + 0.12f * std::sin(kTwoPi * (x / p[0] + y / p[1])) +
            0.1f * std::sin(kTwoPi * (x / p[2] - y / p[3])) +
            0.08f * std::sin(kTwoPi * (x / p[4] + y / p[5]));
    }
    case CellKind::Lines:
        for (int i = 0; i < 3; ++i) {
            const BroadLine line = BroadLineOf(cell, i);
            if (OnLine(x, y, line.x, line.y, line.length, line.degrees)) return cell.inside;
        }
        return cell.outside;
    case CellKind::Glyphs:
        return GlyphPixel(cell, static_cast<int>(x), static_cast<int>(y)) ? cell.inside : cell.outside;
    }
    return 0;
}

// Whether a pixel may be partly covered: near a band's edge, a line, or in the texture. Glyphs
// and the cells' borders lie on the pixel grid.
bool PartlyCovered(const BroadCell& cell, int x, int y)
{
    const float px = x + 0.5f, py = y + 0.5f;
    switch (cell.kind) {
    case CellKind::Edge:
        return std::fabs(std::fabs(AcrossBand(cell, px, py)) - kBandHalfWidth[cell.half]) < 0.75f;
    case CellKind::Texture:
        return true;
    case CellKind::Lines:
        for (int i = 0; i < 3; ++i) {
            const BroadLine line = BroadLineOf(cell, i);
            if (std::hypot(px - line.x, py - line.y) < line.length / 2 + 1.5f) return true;
        }
        return false;
    case CellKind::Glyphs:
        return false;
    }
    return true;
}

// The chart as the frame gets it (point samples, in 8 bits) and its reference (8 x 8 samples).
void DrawBroadChart(Grey& input, Grey& reference)
{
    input = reference =
        Grey{kBroadWidth, kBroadHeight, std::vector<float>(size_t{kBroadWidth} * kBroadHeight)};
    for (int y = 0; y < kBroadHeight; ++y) {
        for (int x = 0; x < kBroadWidth; ++x) {
            const BroadCell cell = BroadCellAt(x, y);
            const size_t at = static_cast<size_t>(y) * kBroadWidth + x;
            input.levels[at] = std::round(BroadLevel(cell, x + 0.5f, y + 0.5f) * 255.0f) / 255.0f;
            if (!PartlyCovered(cell, x, y)) {
                reference.levels[at] = input.levels[at];
                continue;
            }
            float sum = 0;
            for (int i = 0; i < 64; ++i)
                sum += BroadLevel(cell, x + (i % 8 + 0.5f) / 8, y + (i / 8 + 0.5f) / 8);
            reference.levels[at] = sum / 64;
        }
    }
}

// What the chart's figures are made of, for one half.
struct BroadFigures {
    ErrorSum angleBefore[kBroadAngles], angleAfter[kBroadAngles];
    ErrorSum edgesBefore, edgesAfter, linesBefore, linesAfter, textureBefore, textureAfter, wholeBefore,
        wholeAfter;
    double lineEnergyBefore = 0, lineEnergyAfter = 0, glyphChange = 0;
    int glyphPixels = 0;
};

float Lower(const ErrorSum& before, const ErrorSum& after) { return 1 - after.rms() / before.rms(); }
float PsnrOf(const ErrorSum& e) { return 10.0f * std::log10(1.0f / (e.rms() * e.rms())); }

TEST_F(EffectsImage, FxaaHoldsOnEveryEdgeAngleOfAChartItWasNotTunedOn)
{
    RunSetup setup("[Fxaa]\nEnable=1\n");
    setup.width = kBroadWidth;
    setup.height = kBroadHeight;
    setup.frames = 1;
    setup.backdrop = folder / "broad-chart.png";
    Grey input, reference;
    DrawBroadChart(input, reference);
    WriteGreyPng(setup.backdrop, kBroadWidth, kBroadHeight, [&](int x, int y) { return input.at(x, y); });
    const Rendered out = Render(setup);
    ASSERT_TRUE(Valid(out));
    const Grey output = LumaOf(out.frame);

    BroadFigures halves[2];
    for (int y = 1; y < kBroadHeight - 1; ++y) {
        for (int x = 1; x < kBroadWidth - 1; ++x) {
            const BroadCell cell = BroadCellAt(x, y);
            BroadFigures& f = halves[cell.half];
            const float in = input.at(x, y) - reference.at(x, y);
            const float now = output.at(x, y) - reference.at(x, y);
            // The text has a figure of its own: the reference of text on the pixel grid is itself.
            if (cell.kind != CellKind::Glyphs) {
                f.wholeBefore.add(in);
                f.wholeAfter.add(now);
            }
            // Away from the cell's borders, where the next cell's colours meet it.
            const int u = x % kCell, v = y % kCell;
            if (u < 6 || v < 6 || u >= kCell - 6 || v >= kCell - 6) continue;
            float low = 1, high = 0;
            for (int i = 0; i < 9; ++i) {
                low = std::min(low, reference.at(x + i % 3 - 1, y + i / 3 - 1));
                high = std::max(high, reference.at(x + i % 3 - 1, y + i / 3 - 1));
            }
            const bool edge = high - low > 0.5f * kLevel;
            switch (cell.kind) {
            case CellKind::Edge: {
                if (!edge) break;
                const int angle = static_cast<int>(std::lround((std::fabs(cell.degrees) - 1) / 5));
                f.angleBefore[angle].add(in);
                f.angleAfter[angle].add(now);
                f.edgesBefore.add(in);
                f.edgesAfter.add(now);
                break;
            }
            case CellKind::Lines:
                f.lineEnergyBefore += std::fabs(input.at(x, y) - cell.outside);
                f.lineEnergyAfter += std::fabs(output.at(x, y) - cell.outside);
                if (!edge) break;
                f.linesBefore.add(in);
                f.linesAfter.add(now);
                f.edgesBefore.add(in);
                f.edgesAfter.add(now);
                break;
            case CellKind::Texture:
                if (std::fabs(in) > kLevel) break;
                f.textureBefore.add(in);
                f.textureAfter.add(now);
                break;
            case CellKind::Glyphs:
                f.glyphChange += std::fabs(output.at(x, y) - input.at(x, y));
                ++f.glyphPixels;
                break;
            }
        }
    }
    for (int half = 0; half < 2; ++half) {
        const BroadFigures& f = halves[half];
        const std::string name =
            half == 0 ? "fxaa broad chart, tuned-on half: " : "fxaa broad chart, held-out half: ";
        std::string angles;
        for (int angle = 0; angle < kBroadAngles; ++angle) {
            angles += (angle == 0 ? "" : ", ") + Text(1.0f + 5.0f * angle) + " " +
                Text(100 * Lower(f.angleBefore[angle], f.angleAfter[angle]));
        }
        Figure(name + "edge error lower by angle (degrees %): " + angles);
        const float softened = (f.textureAfter.mean() - f.textureBefore.mean()) / kLevel;
        const float lineEnergy = static_cast<float>(f.lineEnergyAfter / f.lineEnergyBefore);
        const float glyphs = static_cast<float>(f.glyphChange / f.glyphPixels) / kLevel;
        const float gain = PsnrOf(f.wholeAfter) - PsnrOf(f.wholeBefore);
        Figure(name + "edge error " + Text(100 * Lower(f.edgesBefore, f.edgesAfter)) +
            " % lower overall; texture error (mean) " + Text(f.textureBefore.mean() / kLevel) + " -> " +
            Text(f.textureAfter.mean() / kLevel) + " levels (" + Text(softened) + "); whole image " +
            Text(PsnrOf(f.wholeBefore)) + " -> " + Text(PsnrOf(f.wholeAfter)) + " dB (" + Text(gain) +
            "); one-pixel lines: error " + Text(100 * Lower(f.linesBefore, f.linesAfter)) +
            " % lower, energy x" + Text(lineEnergy) + "; glyphs: mean change " + Text(glyphs) + " levels");
        if (half == 0) continue;
        for (int angle = 0; angle < kBroadAngles; ++angle)
            EXPECT_GE(Lower(f.angleBefore[angle], f.angleAfter[angle]), 0.28f) << 1 + 5 * angle << " degrees";
        EXPECT_GE(Lower(f.edgesBefore, f.edgesAfter), 0.4f);
        EXPECT_LE(softened, 0.12f);
        EXPECT_GE(gain, 2.9f);
        // No worse on what should stay sharp than before the search reached further: the lines
        // kept 0.955 of their contrast and the text changed by 14.5 levels on the mean.
        EXPECT_GE(lineEnergy, 0.94f);
        EXPECT_LE(glyphs, 15.0f);
    }
}

// --- bloom -----------------------------------------------------------------------------------

// Light added around the lamp, out less plain, in rings at a Chebyshev distance [from, to) from
// the lamp's rectangle.
float RingGain(const Rendered& out, const Rendered& plain, int from, int to)
{
    // The lamp's place comes from the plain run, so both frames are measured over the same pixels.
    const Region lamp = plain.inside(GAME_STANDIN_LAMP, 0);
    const Region outer = Grown(lamp, to);
    const Region inner = Grown(lamp, from);
    // The difference keeps its sign, so a ring that got darker counts against the gain. The inner
    // rectangle is left out, and with it the lamp itself.
    return MeanOver(
        outer, [&](int x, int y) { return Luma(out.frame.at(x, y)) - Luma(plain.frame.at(x, y)); },
        [&](int x, int y) { return !inner.contains(x, y); });
}

TEST_F(EffectsImage, BloomSpreadsLightAroundTheLampMoreWithMorePowerAndMorePasses)
{
    const Rendered plain = Render("");
    ASSERT_TRUE(Valid(plain));
    struct Case {
        float power;
        int passes;
    };
    std::vector<std::pair<float, float>> gains; // near ring, far ring, by case
    // The order matters, as gains is read by index below: 0 is power 1 with two pairs, 1 is power
    // 2 with two, 2 is one pair and 3 is four pairs at power 1.
    for (const Case c : {Case{1.0f, 2}, Case{2.0f, 2}, Case{1.0f, 1}, Case{1.0f, 4}}) {
        // The blur is a share of the screen height: at 180 lines a radius of 4 spreads a draw
        // over 3.6 pixels.
        const Rendered out = Render("[Bloom]\nEnable=1\nBlurRadius=4\nPower=" + std::to_string(c.power) +
            "\nBlurPasses=" + std::to_string(c.passes) + "\n");
        ASSERT_TRUE(Valid(out));
        const float nearRing = RingGain(out, plain, 1, 5), farRing = RingGain(out, plain, 5, 12);
        const float wall =
            MeanLumaDifference(out.frame, plain.frame, plain.inside(GAME_STANDIN_WALL_PATCH, 2));
        Figure("bloom power " + Text(c.power) + ", " + std::to_string(c.passes) +
            " blur pairs: light added 1-5 px from the lamp " + Text(nearRing) + ", 5-12 px " + Text(farRing) +
            ", on the far wall " + Text(wall));
        EXPECT_GT(nearRing, 0.01f);
        // The wall is dim and away from the lamp, so its mean may move by less than half a level.
        // Bloom that lifted the whole frame would fail here.
        EXPECT_LT(wall, 0.5f * kLevel);
        gains.emplace_back(nearRing, farRing);
    }
    ASSERT_EQ(gains.size(), 4u);
    // Power 2 against 1 at two pairs; then one, two and four pairs at power 1.
    EXPECT_GT(gains[1].first, 1.5f * gains[0].first);
    EXPECT_GT(gains[1].second, 1.5f * gains[0].second);
    // More passes are judged by the far ring, because wider blurring carries light outwards and
    // may even take some from the near ring.
    EXPECT_GT(gains[0].second, gains[2].second);
    EXPECT_GT(gains[3].second, gains[0].second);
}

TEST_F(EffectsImage, BloomDebugShowsTheBloomLayer)
{
    const Rendered out = Render("[Bloom]\nEnable=1\nDebug=1\n");
    ASSERT_TRUE(Valid(out));
    const Region lamp = out.inside(GAME_STANDIN_LAMP, 0);
    const float lampLuma = MeanLuma(out.frame, lamp);
    // The mean of a ring four pixels wide around the lamp. The lamp itself is filtered out, since
    // its own brightness would hide a missing glow.
    const float glow = MeanOver(
        Grown(lamp, 4), [&](int x, int y) { return Luma(out.frame.at(x, y)); },
        [&](int x, int y) { return !lamp.contains(x, y); });
    // Three places that are too dim to bloom: the wall, the near box and the top 30 rows, which
    // show sky. In the debug view they must be black to within one level.
    const Region dark[] = {out.inside(GAME_STANDIN_WALL_PATCH, 2), out.inside(GAME_STANDIN_NEAR_BOX, 2),
        {0, kHeight - 30, kWidth, kHeight}};
    float darkest = 0;
    for (const Region& r : dark) darkest = std::max(darkest, BrightestLevel(out.frame, r));
    Figure("bloom debug: lamp luma " + Text(lampLuma) + ", glow around it " + Text(glow) +
        ", brightest level on the wall, the near box and the sky " + Text(darkest / kLevel));
    EXPECT_GT(lampLuma, 0.3f);
    EXPECT_GT(glow, 0.03f);
    EXPECT_LE(darkest, kLevel);
}

// A lamp on black, a white disk a tenth of the screen height in radius at the centre, shown
// through the bloom layer alone (Debug, no power: the blurred layer as it is).
struct Glow {
    float peak = 0;     // brightest level
    float evenness = 0; // mean relative difference of lit pixels from the mean at their distance
    int rises = 0;      // distances outside the lamp at which the mean rises by more than half a level
    float reach = 0;    // from the lamp's edge to a tenth of the peak, in screen heights
};

Glow GlowAroundTheLamp(const Image& frame, float lampRadius)
{
    const float cx = frame.width / 2.0f, cy = frame.height / 2.0f;
    const auto distance = [&](int x, int y) { return std::hypot(x + 0.5f - cx, y + 0.5f - cy); };
    // One bin for each whole pixel of distance, up to the corner. At 640 x 360 the corner is 367.2
    // pixels away, which makes 368 bins, and the farthest pixel centre falls into bin 366.
    const int bins = static_cast<int>(std::hypot(cx, cy)) + 1;
    std::vector<double> sum(bins), count(bins);
    Glow glow;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const auto bin = static_cast<size_t>(distance(x, y));
            sum[bin] += Luma(frame.at(x, y));
            count[bin] += 1;
            glow.peak = std::max(glow.peak, Luma(frame.at(x, y)));
        }
    }
    std::vector<float> mean(bins);
    // A distance that no pixel falls into gets a mean of 0 and not a division by zero.
    for (int b = 0; b < bins; ++b) mean[b] = count[b] > 0 ? static_cast<float>(sum[b] / count[b]) : 0.0f;
    ErrorSum relative;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const float d = distance(x, y), v = Luma(frame.at(x, y));
            // Skips the lamp and one pixel around it, where the edge itself is steep. Pixels below
            // a tenth of the peak are skipped too, since one level of rounding would be a large
            // share of so little light.
            if (d > lampRadius + 1 && v > glow.peak / 10)
                relative.add((v - mean[static_cast<size_t>(d)]) / mean[static_cast<size_t>(d)]);
        }
    }
    glow.evenness = relative.mean();
    const int from = static_cast<int>(lampRadius) + 1;
    // Distances whose ring lies whole on the screen.
    const int to = static_cast<int>(std::min(cx, cy)) - 1;
    // Adds 1 for each step outwards on which the ring gets brighter by more than half a level, so
    // rounding is let through. A visible second ring or band would count.
    for (int b = from; b + 1 < to; ++b) glow.rises += mean[b + 1] > mean[b] + 0.5f * kLevel;
    for (int b = from; b < to; ++b) {
        // The first ring below a tenth of the peak ends the glow. With a height of 360 and a lamp
        // radius of 36, stopping at 54 gives (54 - 36) / 360 = 0.05. If no ring is that dark,
        // reach stays 0, which the test turns down.
        if (mean[b] < glow.peak / 10) {
            glow.reach = (b - lampRadius) / frame.height;
            break;
        }
    }
    return glow;
}

TEST_F(EffectsImage, BloomGlowsEvenlyAroundALampAndReachesAShareOfTheScreenHeight)
{
    struct Case {
        float radius;
        float evenness; // at most
    };
    // Must be in rising order of radius, since each reach is checked to be larger than the one
    // before it.
    const Case cases[] = {{3, 0.05f}, {8, 0.035f}, {20, 0.035f}};
    std::map<int, std::vector<float>> reaches; // by height, in the order of the cases
    for (const int height : {360, 720}) {
        RunSetup setup("");
        // Gives 640 for 360 lines and 1280 for 720, so both pictures have the same shape and
        // differ in scale alone.
        setup.width = height * 16 / 9;
        setup.height = height;
        setup.backdrop = folder / ("lamp" + std::to_string(height) + ".png");
        // Grows with the height like everything else in the picture, so that a reach in screen
        // heights can be compared between the two sizes.
        const float lampRadius = 0.1f * height;
        WriteGreyPng(setup.backdrop, setup.width, setup.height, [&](int x, int y) {
            return std::hypot(x + 0.5f - setup.width / 2.0f, y + 0.5f - height / 2.0f) < lampRadius ? 1.0f
                                                                                                    : 0.0f;
        });
        for (const Case& c : cases) {
            SCOPED_TRACE("radius " + Text(c.radius) + " at " + std::to_string(height) + " lines");
            // Only the settings change from run to run. The backdrop written above is used again
            // for all radii of this height.
            setup.settings =
                "[Bloom]\nEnable=1\nDebug=1\nPower=0\nBlurRadius=" + std::to_string(c.radius) + "\n";
            const Rendered out = Render(setup);
            ASSERT_TRUE(Valid(out));
            const Glow glow = GlowAroundTheLamp(out.frame, lampRadius);
            Figure("bloom radius " + Text(c.radius) + " at " + std::to_string(setup.width) + "x" +
                std::to_string(height) + ": peak " + Text(glow.peak) +
                ", lit pixels off the mean at their distance by " + Text(100 * glow.evenness) + " %, rises " +
                std::to_string(glow.rises) + ", reach " + Text(glow.reach) + " screen heights");
            EXPECT_LE(glow.evenness, c.evenness);
            EXPECT_EQ(glow.rises, 0);
            EXPECT_GT(glow.reach, 0.0f);
            // There is nothing to compare the first radius of each height with. The others must
            // reach farther than the one before.
            if (!reaches[height].empty()) {
                EXPECT_GT(glow.reach, reaches[height].back());
            }
            reaches[height].push_back(glow.reach);
        }
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Both reaches are shares of the height, so 1 means that the glow scales with the screen.
        // A blur fixed in pixels would give about half.
        const float ratio = reaches[720][i] / reaches[360][i];
        Figure(
            "bloom radius " + Text(cases[i].radius) + ": reach at 720 lines / at 360 lines " + Text(ratio));
        EXPECT_NEAR(ratio, 1.0f, 0.15f);
    }
}

// --- depth of field --------------------------------------------------------------------------

TEST_F(EffectsImage, DepthOfFieldKeepsTheFocusDepthSharpAndBlursTheRest)
{
    const Rendered plain = Render("");
    ASSERT_TRUE(Valid(plain));
    struct Case {
        int focus;
        float near, far; // depth distances over which the blur grows to full
    };
    const int objects[] = {GAME_STANDIN_NEAR_BOX, GAME_STANDIN_MIDDLE_BOX, GAME_STANDIN_FAR_BOX};
    // Moving the focus from one box to another turns around which boxes must be sharp, so an
    // effect that ignored the focus setting could not pass both cases.
    for (const Case c :
        {Case{GAME_STANDIN_MIDDLE_BOX, 0.05f, 0.03f}, Case{GAME_STANDIN_NEAR_BOX, 0.15f, 0.08f}}) {
        // The depth that the scene reports for the box goes into the setting unchanged, so the
        // test does not depend on where the box stands.
        const float focus = plain.views.at(c.focus).depth;
        const Rendered out = Render("[DOF]\nEnable=1\nfocusDistance=" + std::to_string(focus) +
            "\nNear=" + std::to_string(c.near) + "\nFar=" + std::to_string(c.far) + "\n");
        ASSERT_TRUE(Valid(out));
        std::string figure = "depth of field focused at " + Text(focus) + ": detail kept";
        for (const int object : objects) {
            const Region r = plain.inside(object, 2);
            // Detail left over against the same box in the plain frame, where 1 is untouched.
            // Boxes differ in texture, so their energies are only comparable as such ratios.
            const float kept = HighFrequencyEnergy(out.frame, r) / HighFrequencyEnergy(plain.frame, r);
            figure += std::string(", ") + ObjectName(object) + " (depth " +
                Text(plain.views.at(object).depth) + ") " + Text(kept);
            if (object == c.focus) {
                EXPECT_GT(kept, 0.8f) << object;
            } else {
                EXPECT_LT(kept, 0.5f) << object;
            }
        }
        Figure(figure);
    }
}

TEST_F(EffectsImage, ABackdropsDepthImageGivesEachPixelItsDepth)
{
    // A fine checker over the whole screen, its left half near and its right half far.
    RunSetup setup("");
    setup.backdrop = folder / "checker.png";
    setup.backdropDepth = folder / "depth.png";
    // Neighbouring pixels differ by 0.4 everywhere, so even a slight blur costs a lot of the
    // measured detail.
    WriteGreyPng(
        setup.backdrop, kWidth, kHeight, [](int x, int y) { return (x + y) % 2 == 0 ? 0.3f : 0.7f; });
    // Both depths can be held exactly in 8 bits, 51 / 255 and 204 / 255, so the focus settings
    // below meet them without a rounding error.
    WriteGreyPng(
        setup.backdropDepth, kWidth, kHeight, [](int x, int) { return x < kWidth / 2 ? 0.2f : 0.8f; });
    // Sixteen columns around the middle are left out, eight on either side, because a blur there
    // mixes pixels of both depths.
    const Region left{4, 4, kWidth / 2 - 8, kHeight - 4}, right{kWidth / 2 + 8, 4, kWidth - 4, kHeight - 4};
    const Rendered plain = Render(setup);
    ASSERT_TRUE(Valid(plain));
    for (const float focus : {0.2f, 0.8f}) {
        // A copy, so that the picture and its depths stay the same and setup itself keeps the
        // plain settings.
        RunSetup dof = setup;
        dof.settings = "[DOF]\nEnable=1\nfocusDistance=" + std::to_string(focus) + "\nNear=0.1\nFar=0.1\n";
        const Rendered out = Render(dof);
        ASSERT_TRUE(Valid(out));
        const float leftKept = HighFrequencyEnergy(out.frame, left) / HighFrequencyEnergy(plain.frame, left);
        const float rightKept =
            HighFrequencyEnergy(out.frame, right) / HighFrequencyEnergy(plain.frame, right);
        Figure("backdrop with depth 0.2 | 0.8, focus " + Text(focus) + ": detail kept on the left " +
            Text(leftKept) + ", on the right " + Text(rightKept));
        // Which half must stay sharp follows the focus: with 0.2 it is the left one, with 0.8 the
        // right one.
        EXPECT_GT(focus < 0.5f ? leftKept : rightKept, 0.95f);
        EXPECT_LT(focus < 0.5f ? rightKept : leftKept, 0.2f);
    }
}

// A checkerboard of 12-pixel squares, 0.25 and 0.75, in ten upright bands of depth: just beyond
// the end of the range in front, within it, the focus, four steps behind it, the end behind, and
// two beyond. Depths are n / 255, as the 8-bit depth image holds them.
TEST_F(EffectsImage, DepthOfFieldReachesTheBlurredCopyAtTheEndOfTheRangeAndGrowsSteadilyOnTheWay)
{
    constexpr int kBands = 10;
    // The focus is 77 / 255 = 0.302. With Near=0.05 and Far=0.3 the blur is full from 64.25 / 255
    // downwards and from 153.5 / 255 upwards, so 64 and 154 lie just past the ends.
    constexpr int kDepths[kBands] = {64, 70, 77, 84, 95, 110, 130, 154, 200, 255};
    constexpr int kFocus = 2;
    // Index of the first band past the end of the range behind. From here on every band has to
    // match the blurred copy.
    constexpr int kEndBehind = 7;
    RunSetup setup("");
    setup.width = 960;
    setup.height = 540;
    // 960 / 10 = 96 pixels, which is eight whole squares of the checkerboard, so every band shows
    // the same pattern.
    const int bandWidth = setup.width / kBands;
    setup.backdrop = folder / "checker.png";
    setup.backdropDepth = folder / "bands.png";
    WriteGreyPng(setup.backdrop, setup.width, setup.height,
        [](int x, int y) { return (x / 12 + y / 12) % 2 == 0 ? 0.25f : 0.75f; });
    WriteGreyPng(setup.backdropDepth, setup.width, setup.height,
        [&](int x, int) { return kDepths[std::min(x / bandWidth, kBands - 1)] / 255.0f; });
    const Rendered sharp = Render(setup);
    // Focus at 0 with no range: every band is the blurred copy.
    setup.settings = "[DOF]\nEnable=1\nfocusDistance=0\nNear=0\nFar=0\n";
    const Rendered blurred = Render(setup);
    // Full blur from 0.252 in front and from 0.602 behind.
    setup.settings = "[DOF]\nEnable=1\nfocusDistance=" + std::to_string(kDepths[kFocus] / 255.0f) +
        "\nNear=0.05\nFar=0.3\n";
    const Rendered out = Render(setup);
    ASSERT_TRUE(Valid(sharp) && Valid(blurred) && Valid(out));

    std::string figure = "depth of field, share of the way to the blurred copy by depth:";
    std::vector<float> amounts;
    for (int band = 0; band < kBands; ++band) {
        // The whole band is used to compare with the blurred copy. The inner part, one square in
        // from each side, is used for the amount, as blur near a border takes in pixels of the
        // next band.
        const Region whole{band * bandWidth, 0, (band + 1) * bandWidth, setup.height};
        const Region inner{whole.x0 + 12, 12, whole.x1 - 12, setup.height - 12};
        double toOut = 0, toBlurred = 0;
        for (int y = inner.y0; y < inner.y1; ++y) {
            for (int x = inner.x0; x < inner.x1; ++x) {
                toOut += std::fabs(Luma(out.frame.at(x, y)) - Luma(sharp.frame.at(x, y)));
                toBlurred += std::fabs(Luma(blurred.frame.at(x, y)) - Luma(sharp.frame.at(x, y)));
            }
        }
        // The change from sharp to the result, as a share of the change from sharp to fully
        // blurred: 0 is untouched and 1 is the blurred copy. Sums are divided, not single pixels,
        // as some pixels hardly change when blurred.
        const float amount = static_cast<float>(toOut / toBlurred);
        float off = 0;
        for (int y = whole.y0; y < whole.y1; ++y) {
            for (int x = whole.x0; x < whole.x1; ++x) {
                // The largest difference of any channel from the blurred copy, border pixels of
                // the band included.
                for (int c = 0; c < 3; ++c)
                    off = std::max(off, std::fabs(out.frame.at(x, y)[c] - blurred.frame.at(x, y)[c]));
            }
        }
        figure += " " + std::to_string(kDepths[band]) + "/255: " + Text(amount) + " (" + Text(off / kLevel) +
            " levels off)";
        // Only the bands beyond either end must equal the blurred copy. The ones in between are on
        // their way and are checked for order instead.
        if (band == 0 || band >= kEndBehind) {
            EXPECT_LE(off, 2 * kLevel) << "depth " << kDepths[band];
        }
        amounts.push_back(amount);
    }
    Figure(figure);
    EXPECT_LT(amounts[kFocus], 0.02f);
    EXPECT_GT(amounts[1], amounts[kFocus]);
    // Each step away from the focus must blur more than the one before. A jump to full blur
    // followed by a level stretch would fail.
    for (int band = kFocus + 1; band <= kEndBehind; ++band) {
        EXPECT_GT(amounts[band], amounts[band - 1]) << "depth " << kDepths[band];
    }
}

// The largest luma step between neighbouring pixels.
float LargestStep(const Image& image)
{
    float jump = 0;
    for (int y = 0; y + 1 < image.height; ++y) {
        for (int x = 0; x + 1 < image.width; ++x) {
            const float l = Luma(image.at(x, y));
            jump = std::max(
                {jump, std::fabs(Luma(image.at(x + 1, y)) - l), std::fabs(Luma(image.at(x, y + 1)) - l)});
        }
    }
    return jump;
}

TEST_F(EffectsImage, DepthOfFieldWithTheDefaultsShowsNoSharpEdgeOnAFarLampAtEveryScreenSize)
{
    // A bright panel on a dark wall, everything at the far plane: 70 % of the default range.
    for (const auto& [width, height] : {std::pair{640, 360}, std::pair{960, 540}, std::pair{1280, 720}}) {
        RunSetup setup("[DOF]\nEnable=1\n");
        setup.width = width;
        setup.height = height;
        setup.backdrop = folder / ("panel" + std::to_string(height) + ".png");
        WriteGreyPng(setup.backdrop, width, height, [&](int x, int y) {
            return std::abs(2 * x - width) < width * 5 / 24 && std::abs(2 * y - height) < height * 2 / 9
                ? 0.9f
                : 0.2f;
        });
        const Rendered out = Render(setup);
        setup.settings = "[DOF]\nEnable=1\nfocusDistance=0\nNear=0\nFar=0\n";
        const Rendered blurred = Render(setup);
        ASSERT_TRUE(Valid(out) && Valid(blurred));
        const float jump = LargestStep(out.frame);
        Figure("depth of field defaults at " + std::to_string(width) + "x" + std::to_string(height) +
            ", far panel of 179 levels' contrast: largest one-pixel step " + Text(jump / kLevel) +
            " levels (the blurred copy's " + Text(LargestStep(blurred.frame) / kLevel) + ")");
        EXPECT_LE(jump, 16 * kLevel) << height;
    }
}

// --- emboss ----------------------------------------------------------------------------------

TEST_F(EffectsImage, EmbossReliefsEdgesAndLeavesFlatAreasFlat)
{
    const Rendered plain = Render("");
    ASSERT_TRUE(Valid(plain));
    const Region box = plain.inside(GAME_STANDIN_NEAR_BOX, 2);
    // The wall has no pattern, so neighbouring pixels are alike and a relief built from their
    // differences must leave it as it is.
    const Region wall = plain.inside(GAME_STANDIN_WALL_PATCH, 2);
    float lastRelief = 0;
    for (const float power : {0.15f, 0.6f}) {
        const Rendered out = Render("[Emboss]\nEnable=1\nPower=" + std::to_string(power) + "\n");
        ASSERT_TRUE(Valid(out));
        const float relief = MeanLumaDifference(out.frame, plain.frame, box);
        const float flat = MaxDifference(out.frame, plain.frame, wall);
        Figure("emboss power " + Text(power) + ": mean change on the tiled box " + Text(relief) +
            ", largest on the flat wall " + Text(flat / kLevel) + " levels");
        // The relief must grow by a margin with the power. As lastRelief starts at 0, the weaker
        // power also has to show a change of its own.
        EXPECT_GT(relief, lastRelief + 0.003f);
        EXPECT_LE(flat, kLevel);
        lastRelief = relief;
    }
}

// --- trails ----------------------------------------------------------------------------------

TEST_F(EffectsImage, TrailsLeaveAGhostBehindTheMoverStrongerWithMoreIntensity)
{
    // Enough frames for the undefined previous frame of the first one to fade below a level.
    constexpr int kFrames = 12;
    // At the stronger intensity of 0.6 the share of the very first image after twelve frames is
    // about 0.6 to the twelfth power, 0.002, and one level is 0.0039.
    const Rendered plain = Render(RunSetup("", true, kFrames));
    ASSERT_TRUE(Valid(plain));
    // The path is indexed by frame below, so a frame in which the mover had no view must stop the
    // test here.
    ASSERT_EQ(plain.moverPath.size(), static_cast<size_t>(kFrames));
    // Within the mover's rows: where it was in the frame before the last and is no longer; the
    // whole way it came; the ground ahead of it.
    const Region before = Inside(plain.moverPath[kFrames - 2], 0);
    const Region now = Inside(plain.moverPath[kFrames - 1], 0);
    // The strip that the mover has just left. If it moved from [100, 130) to [108, 138), this is
    // [101, 107). The three rows cut off above and below keep its own edges out.
    const Region ghost{before.x0 + 1, before.y0 + 3, now.x0 - 1, before.y1 - 3};
    // The mover has to travel to the right and far enough per frame, or the strip would be empty
    // and its mean change 0 for no good reason.
    ASSERT_GT(ghost.x1 - ghost.x0, 3);
    const Region wake{Inside(plain.moverPath[0], 0).x0 + 1, ghost.y0, ghost.x1, ghost.y1};
    // Ten columns starting two pixels ahead of the mover. It has not been there yet, so a trail
    // must leave them alone.
    const Region ahead{now.x1 + 2, ghost.y0, now.x1 + 12, ghost.y1};
    float lastWake = 0;
    for (const float intensity : {0.3f, 0.6f}) {
        const Rendered out = Render(
            RunSetup("[Misc]\nTrails=1\nTrailsIntensity=" + std::to_string(intensity) + "\n", true, kFrames));
        ASSERT_TRUE(Valid(out));
        const float ghostChange = MeanLumaDifference(out.frame, plain.frame, ghost);
        // Each older image weighs the intensity once more, so the whole wake grows with it.
        const float wakeChange = MeanLumaDifference(out.frame, plain.frame, wake);
        const float aheadChange = MaxDifference(out.frame, plain.frame, ahead);
        const float stillChange =
            MaxDifference(out.frame, plain.frame, plain.inside(GAME_STANDIN_WALL_PATCH, 0));
        Figure("trails intensity " + Text(intensity) + ": ghost just behind the mover " + Text(ghostChange) +
            ", along its way " + Text(wakeChange) + ", largest change ahead of it " +
            Text(aheadChange / kLevel) + " levels, on the still wall " + Text(stillChange / kLevel) +
            " levels");
        EXPECT_GT(ghostChange, 0.01f);
        // Starting from 0, the first intensity only has to leave some trail, while doubling it
        // must raise the change along the way by more than half.
        EXPECT_GT(wakeChange, 1.5f * lastWake);
        EXPECT_LE(aheadChange, 2 * kLevel);
        EXPECT_LE(stillChange, 2 * kLevel);
        lastWake = wakeChange;
    }
}

TEST_F(EffectsImage, TrailsLeaveAStillFrameAsItIs)
{
    // With so many frames, an error that repeats in each one, such as rounding always to the same
    // side, adds up until it can be seen. What the first frame mixed in has faded too: 0.9 to the
    // hundredth power is below 0.0001.
    RunSetup setup("", true, 100);
    setup.backdrop = folder / "still.png";
    // Squares of two opposite slopes, one from 0.1 upwards along x and one from 0.9 downwards
    // along y, put many different grey levels into one picture. A rounding error that hits only
    // some levels is then still found.
    WriteGreyPng(setup.backdrop, kWidth, kHeight,
        [](int x, int y) { return (x / 8 + y / 8) % 2 == 0 ? 0.1f + x / 400.0f : 0.9f - y / 300.0f; });
    // On the fast path with vignette on too, trails run inside the one combined draw; its frame
    // without a trail is the same draw at intensity 0.
    const struct {
        // others holds the sections written ahead of Misc, plainMisc the Misc lines of the run
        // without a trail, and trailsMisc those of the run with one.
        const char* name;
        const char* others;
        const char* plainMisc;
        const char* trailsMisc;
    } paths[] = {{"as designed", "", "", "Trails=1\n"},
        {"fast path, with vignette", "[Vignette]\nEnable=1\n", "FastPath=1\nTrails=1\nTrailsIntensity=0\n",
            "FastPath=1\nTrails=1\n"}};
    for (const auto& path : paths) {
        setup.settings = std::string(path.others) + "[Misc]\n" + path.plainMisc;
        // Made anew for each path, so that a run is compared with the same way of drawing and not
        // with the other path's rounding.
        const Rendered plain = Render(setup);
        ASSERT_TRUE(Valid(plain));
        for (const float intensity : {0.3f, 0.9f}) {
            setup.settings = std::string(path.others) + "[Misc]\n" + path.trailsMisc +
                "TrailsIntensity=" + std::to_string(intensity) + "\n";
            const Rendered out = Render(setup);
            ASSERT_TRUE(Valid(out));
            const float difference = MaxDifference(out.frame, plain.frame, kWhole);
            Figure(std::string(path.name) + ", trails intensity " + Text(intensity) +
                ", a still frame after 100 frames: largest change " + Text(difference / kLevel) + " levels");
            // Blending a picture with itself must give back the very same 8-bit levels, so not
            // even one level is allowed.
            EXPECT_EQ(difference, 0.0f) << path.name;
        }
    }
}

// --- anisotropy ------------------------------------------------------------------------------

TEST_F(EffectsImage, EveryTwoDimensionalTextureGetsTheAnisotropySettingAndNoCubeMap)
{
    struct Case {
        bool mod;
        const char* setting;
        float expected2d;
    };
    std::map<std::string, float> detail;
    for (const Case c :
        {Case{false, "4", 1.0f}, Case{true, "1", 1.0f}, Case{true, "8", 8.0f}, Case{true, "16", 16.0f}}) {
        const std::string name = std::string(c.mod ? "Misc/Anisotropy " : "no mod, ") + c.setting;
        SCOPED_TRACE(name);
        const Rendered out = Render(RunSetup(std::string("[Misc]\nAnisotropy=") + c.setting + "\n", c.mod));
        ASSERT_TRUE(Valid(out));
        int planes = 0, cubes = 0;
        for (const GameStandInTexture& t : out.textures) {
            if (t.target == kTexture2d) {
                ++planes;
                EXPECT_EQ(t.maxAnisotropy, c.expected2d) << "texture " << t.name;
            } else {
                ++cubes;
                EXPECT_EQ(t.target, kTextureCubeMap);
                EXPECT_EQ(t.maxAnisotropy, 1.0f) << "cube map " << t.name;
            }
        }
        EXPECT_GE(planes, 3);
        EXPECT_GE(cubes, 1);
        detail[c.setting] = HorizontalDetail(out.frame, out.inside(GAME_STANDIN_GROUND_PATCH, 0));
        Figure(name + ": " + std::to_string(planes) + " 2-D textures at " + Text(c.expected2d) + ", " +
            std::to_string(cubes) + " cube map at 1; detail of the ground ahead " + Text(detail[c.setting]));
        if (c.mod) {
            EXPECT_NE(out.log.find(testlog::Line(logtext::MaxAnisotropy, 16.0)), std::string::npos)
                << out.log;
        }
    }
    EXPECT_EQ(detail["1"], detail["4"]);
    // Ground seen at a slant keeps its detail across the view. (llvmpipe renders 8 and 16 alike.)
    EXPECT_GT(detail["8"], 1.3f * detail["1"]);
    EXPECT_GT(detail["16"], 1.3f * detail["1"]);
}

// --- shader files ----------------------------------------------------------------------------

TEST_F(EffectsImage, ADeletedShaderFileLeavesItsProgramOutAndTheOtherEffectsRun)
{
    const std::string brighter = "[ColorCorrection]\nEnable=1\nBrightness=0.1\n";
    struct Case {
        const char* deleted;
        std::string settings; // of the effect whose program is deleted
    };
    const Rendered plain = Render("");
    const Rendered brighterOnly = Render(brighter);
    ASSERT_TRUE(Valid(plain) && Valid(brighterOnly));
    for (const Case& c : {Case{"vignette.glsl", "[Vignette]\nEnable=1\nPower=1.0\n"},
             Case{"bloom_blur.glsl", "[Bloom]\nEnable=1\nPower=2.0\n"}}) {
        SCOPED_TRACE(c.deleted);
        const Rendered full = Render(c.settings + brighter);
        RunSetup setup{c.settings + brighter};
        setup.editShaders = [&](const std::string& shaders) { fs::remove(shaders + c.deleted); };
        const Rendered missing = Render(setup);
        ASSERT_TRUE(Valid(full) && Valid(missing));
        const float withProgram = MaxDifference(full.frame, brighterOnly.frame, kWhole);
        const float without = MaxDifference(missing.frame, brighterOnly.frame, kWhole);
        const float brightened = MeanLuma(missing.frame, kWhole) - MeanLuma(plain.frame, kWhole);
        Figure(std::string("without ") + c.deleted + ": largest difference from colour correction alone " +
            Text(without / kLevel) + " levels (" + Text(withProgram / kLevel) +
            " with it); mean luma raised by " + Text(brightened));
        EXPECT_GT(withProgram, 0.1f);
        EXPECT_EQ(without, 0.0f);
        EXPECT_GT(brightened, 0.08f);
        EXPECT_NE(missing.log.find(testlog::Line(logtext::ShaderFileNotOpened, c.deleted)), std::string::npos)
            << missing.log;
    }
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Goes on behind each match, so overlapping ones count once. The part must not be empty, or
    // the search would stay where it is.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST_F(EffectsImage, AShaderThatFailsToCompileIsLoggedOnceWithEveryDriverMessage)
{
    RunSetup setup{"[Fxaa]\nEnable=1\n[Emboss]\nEnable=1\n"};
    setup.editShaders = [](const std::string& shaders) {
        for (const char* file : {"fxaa.glsl", "emboss.glsl"}) {
            std::string text = test::ReadFile(shaders + file);
            const std::string tag = "FRAGMENT_START\n";
            text.insert(text.find(tag) + tag.size(), std::string("this is not GLSL in ") + file + ";\n");
            test::WriteFile(shaders + file, text);
        }
    };
    const Rendered out = Render(setup);
    ASSERT_TRUE(Valid(out));
    // The game reports each failure to its own callee after the mod's hook: its messages are the
    // driver's info logs, in order.
    std::vector<std::string> messages;
    const std::string prefix = "libGTASA.so: shader failed: ";
    std::istringstream lines(out.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) messages.push_back(line.substr(prefix.size()));
    }
    Figure("two broken files: " + std::to_string(messages.size()) +
        " driver messages, \"Failed to Compile Shader\" logged " +
        std::to_string(Occurrences(out.log, testlog::Line(logtext::CompileFailed))) + " time(s)");
    EXPECT_EQ(out.gameShaderFailures, 2);
    ASSERT_EQ(messages.size(), 2u) << out.err;
    EXPECT_EQ(Occurrences(out.log, testlog::Line(logtext::CompileFailed)), 1u) << out.log;
    for (const std::string& message : messages) {
        EXPECT_NE(message.find("error"), std::string::npos) << message;
        EXPECT_NE(out.log.find("\n" + message + "\n"), std::string::npos) << message << "\n" << out.log;
    }
}

// --- the fast path ---------------------------------------------------------------------------

// Peak signal to noise ratio of `a` against `b` over the whole frame, in decibels, with 8-bit
// levels as the peak.
double Psnr(const Image& a, const Image& b)
{
    // Both images must have the same number of pixels, which holds for two valid runs of the same
    // size.
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int c = 0; c < 3; ++c) sum += std::pow((a.pixels[i][c] - b.pixels[i][c]) * 255.0, 2.0);
    }
    const double mse = sum / (3.0 * static_cast<double>(a.pixels.size()));
    // Equal images have no error and would divide by zero, so 99 stands for a perfect match. For
    // scale, 35 dB is an rms error of about 4.5 levels.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Every section of the settings on one side, and Misc/FastPath added to the Misc section.
std::string OnPath(const std::string& settings, bool fast)
{
    const std::string misc = std::string("FastPath=") + (fast ? "1" : "0") + "\n";
    const size_t at = settings.find("[Misc]\n");
    if (at == std::string::npos) return settings + "[Misc]\n" + misc;
    std::string text = settings;
    // 7 is the length of "[Misc]" and its line break, so the new key becomes the first one of the
    // section that is already there.
    return text.insert(at + 7, misc);
}

TEST_F(EffectsImage, TheFastPathLooksLikeThePathAsDesigned)
{
    RunSetup screenshot("");
    screenshot.backdrop = std::string(LV_SHADER_DIR) + "../docs/before-after.png";
    const std::string perPixel = "[ColorCorrection]\nEnable=1\nSaturation=1.3\nContrast=1.2\nHue=20\n"
                                 "Gamma=1.1\n[Vignette]\nEnable=1\n[Emboss]\nEnable=1\n[Misc]\nTrails=1\n";
    const std::string every = "[Fxaa]\nEnable=1\n[DOF]\nEnable=1\n[Bloom]\nEnable=1\n" + perPixel;
    struct Case {
        const char* name;
        std::string settings;
        const RunSetup* base; // null: the built-in scene
        double minimumPsnr;   // or, when 0, the largest difference per channel is 2 levels
    };
    const Case cases[] = {
        {"every effect", every, nullptr, 35},
        {"every effect, screenshot", every, &screenshot, 35},
        {"bloom alone", "[Bloom]\nEnable=1\n", nullptr, 35},
        {"depth of field alone", "[DOF]\nEnable=1\n", nullptr, 35},
        {"colour correction, vignette, emboss, trails", perPixel, nullptr, 0},
        {"colour correction, vignette, emboss, trails, screenshot", perPixel, &screenshot, 0},
        // Sharpen amplifies the rounding of the 8-bit copies between passes that the one draw skips.
        {"sharpen and the others, in two draws", "[Sharpen]\nEnable=1\n" + perPixel, nullptr, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Enough frames for the trails' undefined first previous frame to fade below a level.
        RunSetup designed = c.base != nullptr ? *c.base : RunSetup("");
        designed.frames = 8;
        RunSetup fast = designed;
        designed.settings = OnPath(c.settings, false);
        fast.settings = OnPath(c.settings, true);
        const Rendered a = Render(designed);
        const Rendered b = Render(fast);
        ASSERT_TRUE(Valid(a) && Valid(b));
        const double psnr = Psnr(b.frame, a.frame);
        const float largest = MaxDifference(b.frame, a.frame, kWhole);
        Figure(std::string(c.name) + ": fast path against the path as designed, PSNR " + Text(float(psnr)) +
            " dB, largest difference " + Text(largest / kLevel) + " levels");
        if (c.minimumPsnr > 0) {
            EXPECT_GE(psnr, c.minimumPsnr);
        } else {
            EXPECT_LE(largest, 2 * kLevel + 1e-6f);
        }
        EXPECT_EQ(b.log.find("Fast path left out"), std::string::npos) << b.log;
    }
}

// On the fast path a setting at its neutral value is built into the per-pixel program as a
// constant. Its frame matches the one drawn by the program that reads the setting, a hair off
// neutral, to within a level; moved well off it, the frame takes the new value as the path as
// designed does. Bloom and every per-pixel effect but one of the two that read around each pixel
// are on, so that they are one draw (in two, a level's rounding of the first could grow in the
// second), the rest at their defaults.
TEST_F(EffectsImage, ANeutralSettingBuiltIntoTheFastPathLooksAsTheSettingReadAsAUniform)
{
    struct Case {
        const char* section;
        const char* key;
        const char* neutral;
        const char* hair; // as good as neutral to the eye, but not it; null: none (a whole number)
        const char* moved;
    };
    const Case cases[] = {
        {"ColorCorrection", "Brightness", "0", "0.0001", "0.1"},
        {"ColorCorrection", "Saturation", "1", "1.0001", "1.4"},
        {"ColorCorrection", "Contrast", "1", "1.0001", "1.3"},
        {"ColorCorrection", "Gamma", "1", "1.0001", "1.3"},
        {"ColorCorrection", "Hue", "0", nullptr, "30"},
        {"Vignette", "Power", "0", "0.0001", "0.8"},
        {"Emboss", "Power", "0", "0.0001", "0.5"},
        {"Sharpen", "Strength", "0", "0.000001", "1"},
        {"Misc", "TrailsIntensity", "0", "0.0001", "0.5"},
        {"Bloom", "Power", "0", "0.0001", "2"},
        {"Bloom", "Chroma", "1", "1.0001", "0.3"},
    };
    const auto settings = [](const Case& c, const char* value) {
        std::string text;
        const bool sharpen = std::string(c.section) == "Sharpen";
        for (const char* section :
            {"Bloom", "ColorCorrection", "Vignette", sharpen ? "Sharpen" : "Emboss", "Misc"}) {
            text += std::string("[") + section + "]\n" +
                (std::string(section) == "Misc" ? "Trails" : "Enable") + "=1\n";
            if (std::string(section) == c.section) text += std::string(c.key) + "=" + value + "\n";
        }
        return text;
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.section) + "/" + c.key;
        SCOPED_TRACE(name);
        // Enough frames for the trails' undefined first previous frame to fade below a level.
        const auto render = [&](const char* value, bool fast) {
            RunSetup setup(OnPath(settings(c, value), fast), true, 8);
            Rendered out = Render(setup);
            EXPECT_TRUE(Valid(out));
            EXPECT_EQ(out.log.find("Fast path left out"), std::string::npos) << out.log;
            return out;
        };
        const Rendered neutral = render(c.neutral, true);
        const Rendered moved = render(c.moved, true);
        const Rendered movedAsDesigned = render(c.moved, false);
        if (!Valid(neutral) || !Valid(moved) || !Valid(movedAsDesigned)) continue;
        std::string figure = name + "=" + c.neutral + " on the fast path";
        if (c.hair != nullptr) {
            const Rendered hair = render(c.hair, true);
            if (!Valid(hair)) continue;
            const float largest = MaxDifference(neutral.frame, hair.frame, kWhole);
            const double same = Psnr(neutral.frame, hair.frame);
            figure += ": against " + std::string(c.hair) + ", PSNR " + Text(float(same)) +
                " dB, largest difference " + Text(largest / kLevel) + " levels";
            EXPECT_LE(largest, kLevel + 1e-6f);
        }
        const float change = MaxDifference(neutral.frame, moved.frame, kWhole);
        const double psnr = Psnr(moved.frame, movedAsDesigned.frame);
        Figure(figure + "; moved to " + c.moved + ", it changes by up to " + Text(change / kLevel) +
            " levels, and against the path as designed PSNR " + Text(float(psnr)) + " dB");
        EXPECT_GE(change, 8 * kLevel);
        EXPECT_GE(psnr, 35.0);
    }
}

TEST_F(EffectsImage, TheFastPathsBloomReachesAsFarOnScreenAsThePathAsDesigned)
{
    RunSetup setup("");
    setup.width = 1280;
    setup.height = 720;
    setup.backdrop = folder / "lamp-fast.png";
    const float lampRadius = 0.1f * setup.height;
    WriteGreyPng(setup.backdrop, setup.width, setup.height, [&](int x, int y) {
        return std::hypot(x + 0.5f - setup.width / 2.0f, y + 0.5f - setup.height / 2.0f) < lampRadius ? 1.0f
                                                                                                      : 0.0f;
    });
    for (const float radius : {1.0f, 3.0f, 8.0f, 20.0f}) {
        SCOPED_TRACE("radius " + Text(radius));
        // Indexed by the bool below: 0 is the path as designed and 1 the fast one.
        float reach[2] = {};
        for (const bool fast : {false, true}) {
            // With Debug on, the frame is the bloom layer alone, so the reach is measured on the
            // glow and not on the lamp's picture.
            setup.settings = OnPath(
                "[Bloom]\nEnable=1\nDebug=1\nPower=0\nBlurRadius=" + std::to_string(radius) + "\n", fast);
            const Rendered out = Render(setup);
            ASSERT_TRUE(Valid(out));
            reach[fast] = GlowAroundTheLamp(out.frame, lampRadius).reach;
        }
        Figure("bloom radius " + Text(radius) + " at 1280x720: reach " + Text(reach[0]) +
            " screen heights as designed, " + Text(reach[1]) + " on the fast path");
        // Darkened after the halvings average it, the lamp's edge comes in by up to a pixel.
        EXPECT_NEAR(reach[1], reach[0], 0.05f * reach[0] + 1.0f / static_cast<float>(setup.height));
    }
}

TEST_F(EffectsImage, TheFastPathWithEveryEffectOffLeavesTheFrameAsTheGameDrewIt)
{
    const Rendered without = Render(RunSetup("", false));
    const Rendered plain = Render("[Misc]\nAnisotropy=0\nFastPath=1\n");
    ASSERT_TRUE(Valid(without) && Valid(plain));
    // Exact, as on the other path: switching the fast path on must not cost even a copy that
    // rounds when there is nothing to draw.
    EXPECT_EQ(MaxDifference(without.frame, plain.frame, kWhole), 0.0f);
}

TEST_F(EffectsImage, WithoutItsProgramTheFastPathSaysSoOnceAndTheEffectsRunAsDesigned)
{
    // Two of the per-pixel effects: one alone draws with its own program.
    const std::string settings = "[Vignette]\nEnable=1\nPower=1.0\n[Emboss]\nEnable=1\n[Bloom]\nEnable=1\n";
    const Rendered designed = Render(OnPath(settings, false));
    RunSetup setup(OnPath(settings, true));
    setup.editShaders = [](const std::string& shaders) { fs::remove(shaders + "combined.glsl"); };
    const Rendered fallen = Render(setup);
    ASSERT_TRUE(Valid(designed) && Valid(fallen));
    EXPECT_EQ(MaxDifference(designed.frame, fallen.frame, kWhole), 0.0f);
    const std::string line = testlog::Line(logtext::FastPathProgramMissing, "combined.glsl");
    const size_t at = fallen.log.find(line);
    ASSERT_NE(at, std::string::npos) << fallen.log;
    EXPECT_EQ(fallen.log.find(line, at + 1), std::string::npos) << fallen.log;
}

// --- sharpen ---------------------------------------------------------------------------------

// Colour pictures, rows bottom-up, written top row first as PNG wants.
void WriteRgbPng(
    const std::string& path, int width, int height, const std::function<Rgb(int x, int y)>& colour)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            for (int k = 0; k < 3; ++k) {
                bytes[(static_cast<size_t>(height - 1 - y) * width + x) * 3 + k] =
                    static_cast<unsigned char>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
            }
        }
    }
    stbi_write_png(path.c_str(), width, height, 3, bytes.data(), width * 3);
}

// A sharp test picture of one of several kinds, each with flat areas: strokes of text-like
// detail, gratings of several pitches, discs and soft ramps, and noise texture of a few pixels'
// grain. `seed` moves and colours them.
Image SharpPicture(int kind, unsigned seed)
{
    Image image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    uint32_t state = seed * 2654435761u + 1u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    const Rgb paper = {0.3f + 0.4f * next(), 0.3f + 0.4f * next(), 0.3f + 0.4f * next()};
    const Rgb ink = {0.1f + 0.8f * next(), 0.1f + 0.8f * next(), 0.1f + 0.8f * next()};
    std::vector<float> noise(image.pixels.size());
    for (float& n : noise) n = next();
    const float phase = next() * 6.2831853f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            float amount = 0;                                        // of ink over the paper
            const bool busy = x >= kWidth / 4 && x < 3 * kWidth / 4; // the outer quarters stay flat
            if (busy && kind == 0) {
                amount = ((x / 3 + y / 7 + static_cast<int>(seed)) % 5 == 0 || (y % 11) < 2) ? 1.0f : 0.0f;
            } else if (busy && kind == 1) {
                const float pitch = 2.5f + 0.05f * static_cast<float>(y);
                amount = 0.5f + 0.5f * std::sin(6.2831853f * static_cast<float>(x) / pitch + phase);
            } else if (busy && kind == 2) {
                const float dx = static_cast<float>(x - kWidth / 2), dy = static_cast<float>(y - kHeight / 2);
                amount = std::hypot(dx, dy) < 30.0f + 10.0f * std::sin(phase)
                    ? 1.0f
                    : static_cast<float>(y) / kHeight;
            } else if (busy) {
                // Noise of a grain of two pixels.
                amount = noise[static_cast<size_t>(y / 2 * 2) * kWidth + static_cast<size_t>(x / 2 * 2)];
            }
            for (int c = 0; c < 3; ++c)
                image.pixels[static_cast<size_t>(y) * kWidth + x][c] =
                    paper[c] + (ink[c] - paper[c]) * amount;
        }
    }
    return image;
}

// The picture blurred by a Gaussian of `sigma` pixels, edges clamped, at 8 bits.
Image Blurred(const Image& sharp, float sigma)
{
    constexpr int kReach = 3;
    float weights[2 * kReach + 1];
    float total = 0;
    for (int i = -kReach; i <= kReach; ++i)
        total += weights[i + kReach] = std::exp(-0.5f * i * i / (sigma * sigma));
    for (float& w : weights) w /= total;
    const auto pass = [&](const Image& in, int dx, int dy) {
        Image out = in;
        for (int y = 0; y < in.height; ++y) {
            for (int x = 0; x < in.width; ++x) {
                Rgb sum = {0, 0, 0};
                for (int i = -kReach; i <= kReach; ++i) {
                    const Rgb& c = in.at(
                        std::clamp(x + i * dx, 0, in.width - 1), std::clamp(y + i * dy, 0, in.height - 1));
                    for (int k = 0; k < 3; ++k) sum[k] += weights[i + kReach] * c[k];
                }
                out.pixels[static_cast<size_t>(y) * in.width + x] = sum;
            }
        }
        return out;
    };
    Image out = pass(pass(sharp, 1, 0), 0, 1);
    for (Rgb& c : out.pixels) {
        for (float& v : c) v = std::round(v * 255.0f) / 255.0f;
    }
    return out;
}

struct SharpenFigures {
    double blurredError = 0, sharpenedError = 0; // mean absolute, in levels
    float halo = 0;                              // largest step outside the sharp 3x3 range, levels
    float flatChange = 0;                        // largest change where the sharp 5x5 is flat, levels
};

SharpenFigures Measure(const Image& sharp, const Image& blurred, const Image& out)
{
    SharpenFigures f;
    long count = 0;
    for (int y = 2; y < kHeight - 2; ++y) {
        for (int x = 2; x < kWidth - 2; ++x) {
            for (int c = 0; c < 3; ++c) {
                const float original = sharp.at(x, y)[c];
                f.blurredError += std::fabs(blurred.at(x, y)[c] - original) * 255.0;
                f.sharpenedError += std::fabs(out.at(x, y)[c] - original) * 255.0;
                ++count;
                float low = 1, high = 0;
                bool flat = true;
                for (int j = -2; j <= 2; ++j) {
                    for (int i = -2; i <= 2; ++i) {
                        const float v = sharp.at(x + i, y + j)[c];
                        flat = flat && std::fabs(v - original) < 1e-6f;
                        if (std::abs(i) <= 1 && std::abs(j) <= 1) {
                            low = std::min(low, v);
                            high = std::max(high, v);
                        }
                    }
                }
                const float value = out.at(x, y)[c];
                f.halo = std::max(f.halo, std::max(value - high, low - value) * 255.0f);
                if (flat)
                    f.flatChange = std::max(f.flatChange, std::fabs(value - blurred.at(x, y)[c]) * 255.0f);
            }
        }
    }
    f.blurredError /= static_cast<double>(count);
    f.sharpenedError /= static_cast<double>(count);
    return f;
}

// Tuned on the pictures of seeds 0 and 1; the figures are of seeds 2 and 3, on both paths (with
// colour correction at its neutral settings beside it, so that the fast path draws both at once).
// The mean error is over every picture together: the soft ramps of one kind give little to gain.
TEST_F(EffectsImage, SharpenBringsASoftenedPictureBackTowardsTheSharpOneWithoutHalos)
{
    double blurredError[2] = {}, sharpenedError[2] = {};
    for (int kind = 0; kind < 4; ++kind) {
        for (const unsigned seed : {2u, 3u}) {
            const Image sharp = SharpPicture(kind, seed);
            const Image blurred = Blurred(sharp, 0.7f);
            RunSetup setup("");
            setup.backdrop = folder / ("soft-" + std::to_string(kind) + "-" + std::to_string(seed) + ".png");
            WriteRgbPng(setup.backdrop, blurred.width, blurred.height,
                [&](int x, int y) { return blurred.at(x, y); });
            for (const bool fast : {false, true}) {
                SCOPED_TRACE("picture " + std::to_string(kind) + ", seed " + std::to_string(seed) +
                    (fast ? ", fast path" : ", as designed"));
                setup.settings = OnPath("[Sharpen]\nEnable=1\n[ColorCorrection]\nEnable=1\n", fast);
                const Rendered out = Render(setup);
                ASSERT_TRUE(Valid(out));
                const SharpenFigures f = Measure(sharp, blurred, out.frame);
                blurredError[fast] += f.blurredError;
                sharpenedError[fast] += f.sharpenedError;
                Figure(std::string("sharpen, picture ") + std::to_string(kind) + " seed " +
                    std::to_string(seed) + (fast ? " (fast path)" : " (as designed)") + ": mean error " +
                    Text(float(f.blurredError)) + " levels blurred, " + Text(float(f.sharpenedError)) +
                    " sharpened (" + Text(float(100.0 * (1.0 - f.sharpenedError / f.blurredError))) +
                    " % less); halo " + Text(f.halo) + " levels; flat areas " + Text(f.flatChange) +
                    " levels");
                EXPECT_LE(f.halo, 8.0f);
                EXPECT_LE(f.flatChange, 1.0f);
                EXPECT_EQ(out.log.find("Fast path left out"), std::string::npos) << out.log;
            }
        }
    }
    for (const bool fast : {false, true}) {
        const double gain = 1.0 - sharpenedError[fast] / blurredError[fast];
        Figure(std::string("sharpen, every picture") + (fast ? " (fast path)" : " (as designed)") +
            ": mean error " + Text(float(100.0 * gain)) + " % below the blurred input's");
        EXPECT_GE(gain, 0.25);
    }
}

// An edit to a per-pixel effect's own file shows on both paths: each file's effect, tinted red in
// a copied shader folder, tints the frame as designed and on the fast path, where the five are
// one draw.
TEST_F(EffectsImage, AnEditToAPerPixelEffectsFileShowsOnBothPaths)
{
    const std::string perPixel = "[Sharpen]\nEnable=1\n[ColorCorrection]\nEnable=1\n[Vignette]\nEnable=1\n"
                                 "[Emboss]\nEnable=1\n[Misc]\nTrails=1\n";
    const auto greenShare = [](const Image& image) {
        const Rgb mean = MeanColour(image, kWhole);
        return mean[1] / std::max(mean[0], 1e-3f);
    };
    float plain[2] = {};
    for (const bool fast : {false, true}) {
        const Rendered out = Render(OnPath(perPixel, fast));
        ASSERT_TRUE(Valid(out));
        plain[fast] = greenShare(out.frame);
    }
    for (const char* file :
        {"sharpen.glsl", "colorCorrection.glsl", "vignette.glsl", "emboss.glsl", "trails.glsl"}) {
        for (const bool fast : {false, true}) {
            SCOPED_TRACE(std::string(file) + (fast ? " on the fast path" : " as designed"));
            RunSetup setup(OnPath(perPixel, fast));
            setup.editShaders = [file](const std::string& shaders) {
                std::string text = test::ReadFile(shaders + file);
                const size_t effect = text.find("vec3 Effect(");
                const size_t end = text.find("// EFFECT_END", effect);
                ASSERT_TRUE(effect != std::string::npos && end != std::string::npos);
                text.insert(end,
                    "vec3 Effect(vec3 color, vec2 at) { return vec3(1.0, 0.2, 0.2) * Untinted(color, at); "
                    "}\n");
                text.replace(effect, strlen("vec3 Effect("), "vec3 Untinted(");
                fs::remove(shaders + file);
                test::WriteFile(shaders + file, text);
            };
            const Rendered out = Render(setup);
            ASSERT_TRUE(Valid(out));
            const float share = greenShare(out.frame);
            Figure(std::string(file) + " tinted" + (fast ? ", fast path" : ", as designed") +
                ": green against red " + Text(share) + ", untinted " + Text(plain[fast]));
            EXPECT_LT(share, 0.5f * plain[fast]);
            EXPECT_EQ(out.log.find("Fast path left out"), std::string::npos) << out.log;
        }
    }
}

// --- depth of field at a silhouette ----------------------------------------------------------

// A disc (the object, depth 0) before a warm, detailed background (depth 1), 960 x 540: cyan, or
// in stripes of cyan and yellow.
constexpr int kSilhouetteWidth = 960, kSilhouetteHeight = 540;
constexpr Rgb kCyan{0.1f, 0.8f, 0.85f}, kYellow{0.9f, 0.85f, 0.2f};
constexpr float kDiscRadius = 120;

struct SilhouetteObject {
    const char* name;
    Rgb (*colour)(int x, int y);
    Rgb mean; // what its colour beside it is measured as
};
const SilhouetteObject kSilhouetteObjects[] = {
    {"cyan object", [](int, int) { return kCyan; }, kCyan},
    {"striped object", [](int x, int y) { return (x / 6 + y / 9) % 2 == 0 ? kCyan : kYellow; },
        {(kCyan[0] + kYellow[0]) / 2, (kCyan[1] + kYellow[1]) / 2, (kCyan[2] + kYellow[2]) / 2}},
};

// Signed distance from the disc's outline, in pixels: negative inside.
float FromOutline(int x, int y) { return std::hypot(x + 0.5f - 420.0f, y + 0.5f - 270.0f) - kDiscRadius; }

Rgb SilhouetteBackground(int x, int y)
{
    constexpr float kTwoPi = 6.2831853f;
    const float a = std::sin(kTwoPi * (x / 37.0f + y / 53.0f)),
                b = std::sin(kTwoPi * (x / 11.0f - y / 17.0f));
    const float c = (x / 24 + y / 24) % 2 == 0 ? 0.08f : -0.08f;
    return {0.6f + 0.2f * a + c, 0.35f + 0.12f * b + c, 0.18f + 0.08f * a * b};
}

// A colour as an 8-bit image holds it.
Rgb Stored(const Rgb& c)
{
    return {std::round(c[0] * 255.0f) / 255.0f, std::round(c[1] * 255.0f) / 255.0f,
        std::round(c[2] * 255.0f) / 255.0f};
}

struct SilhouetteFigures {
    double psnr = 0;      // within 25 pixels of the outline
    float halo[3] = {};   // object colour beside it, 0 to 1.5, 1.5 to 5, 5 to 8 pixels out
    float offOutside = 0; // largest channel difference 0 to 3 pixels out, in levels
};

SilhouetteFigures MeasureSilhouette(const Image& out, const Image& reference, const Rgb& object)
{
    SilhouetteFigures f;
    double squared = 0;
    int count = 0;
    double along[3] = {}, norm[3] = {};
    constexpr float kRings[4] = {0, 1.5f, 5, 8};
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const float d = FromOutline(x, y);
            if (std::fabs(d) > 25) continue;
            const Rgb& o = out.at(x, y);
            const Rgb& r = reference.at(x, y);
            for (int c = 0; c < 3; ++c) squared += std::pow((o[c] - r[c]) * 255.0, 2.0);
            ++count;
            if (d < 0) continue;
            if (d < 3) {
                for (int c = 0; c < 3; ++c)
                    f.offOutside = std::max(f.offOutside, std::fabs(o[c] - r[c]) / kLevel);
            }
            for (int ring = 0; ring < 3; ++ring) {
                if (d < kRings[ring] || d >= kRings[ring + 1]) continue;
                for (int c = 0; c < 3; ++c) {
                    along[ring] += (o[c] - r[c]) * (object[c] - r[c]);
                    norm[ring] += std::pow(object[c] - r[c], 2.0f);
                }
            }
        }
    }
    const double mse = squared / (3.0 * count);
    f.psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    for (int ring = 0; ring < 3; ++ring) f.halo[ring] = static_cast<float>(along[ring] / norm[ring]);
    return f;
}

// A sharp object before a background the depth of field blurs fully, and a blurred object before
// a sharp background. The reference is the same path's own blur applied depth-aware: for the
// first, the background blurred alone, without the object, and the object's pixels as they are;
// for the second, the object's colour and its coverage blurred as a layer of their own over the
// sharp background.
TEST_F(EffectsImage, DepthOfFieldAtASilhouetteKeepsEachDepthsColourToItself)
{
    const auto inObject = [](int x, int y) { return FromOutline(x, y) < 0; };
    const std::string depth = folder / "silhouette-depth.png",
                      background = folder / "silhouette-background.png",
                      coverage = folder / "object-coverage.png";
    WriteGreyPng(depth, kSilhouetteWidth, kSilhouetteHeight,
        [&](int x, int y) { return inObject(x, y) ? 0.0f : 1.0f; });
    WriteRgbPng(background, kSilhouetteWidth, kSilhouetteHeight, SilhouetteBackground);
    WriteGreyPng(coverage, kSilhouetteWidth, kSilhouetteHeight,
        [&](int x, int y) { return inObject(x, y) ? 1.0f : 0.0f; });

    for (const SilhouetteObject& object : kSilhouetteObjects) {
        const std::string scene = folder / (std::string(object.name) + ".png"),
                          layer = folder / (std::string(object.name) + " layer.png");
        WriteRgbPng(scene, kSilhouetteWidth, kSilhouetteHeight,
            [&](int x, int y) { return inObject(x, y) ? object.colour(x, y) : SilhouetteBackground(x, y); });
        WriteRgbPng(layer, kSilhouetteWidth, kSilhouetteHeight, [&](int x, int y) {
            return inObject(x, y) ? object.colour(x, y) : Rgb{0, 0, 0};
        });
        for (const bool fast : {false, true}) {
            const std::string name =
                std::string(object.name) + ", " + (fast ? "fast path" : "path as designed");
            SCOPED_TRACE(name);
            bool valid = true;
            const auto run = [&](const std::string& backdrop, const std::string& backdropDepth,
                                 const std::string& dof) {
                RunSetup setup(OnPath("[DOF]\nEnable=1\n" + dof, fast));
                setup.width = kSilhouetteWidth;
                setup.height = kSilhouetteHeight;
                setup.backdrop = backdrop;
                setup.backdropDepth = backdropDepth;
                const Rendered out = Render(setup);
                valid = valid && Valid(out);
                return out.frame;
            };
            // Without a depth image everything is far, and these settings blur all of it.
            const std::string blurAll = "focusDistance=0\nNear=0\nFar=0\n";
            const Image sharpObject = run(scene, depth, "focusDistance=0\nNear=0\nFar=0.3\n");
            const Image blurredObject = run(scene, depth, "focusDistance=1\nNear=0.3\nFar=0\n");
            const Image backgroundBlurred = run(background, "", blurAll);
            const Image layerBlurred = run(layer, "", blurAll);
            const Image coverageBlurred = run(coverage, "", blurAll);
            ASSERT_TRUE(valid);

            Image sharpReference = backgroundBlurred, blurredReference = backgroundBlurred;
            for (int y = 0; y < kSilhouetteHeight; ++y) {
                for (int x = 0; x < kSilhouetteWidth; ++x) {
                    const size_t at = static_cast<size_t>(y) * kSilhouetteWidth + x;
                    if (inObject(x, y)) sharpReference.pixels[at] = Stored(object.colour(x, y));
                    const float covered = coverageBlurred.pixels[at][0];
                    const Rgb behind = Stored(SilhouetteBackground(x, y));
                    for (int c = 0; c < 3; ++c)
                        blurredReference.pixels[at][c] =
                            layerBlurred.pixels[at][c] + (1 - covered) * behind[c];
                }
            }
            const SilhouetteFigures sharp = MeasureSilhouette(sharpObject, sharpReference, object.mean);
            const SilhouetteFigures blurred = MeasureSilhouette(blurredObject, blurredReference, object.mean);
            Figure("depth of field, " + name +
                ", sharp before a blurred background: " + Text(static_cast<float>(sharp.psnr)) +
                " dB within 25 px of the outline; its colour beside it " + Text(100 * sharp.halo[0]) +
                " % at 0 to 1.5 px, " + Text(100 * sharp.halo[1]) + " % at 1.5 to 5, " +
                Text(100 * sharp.halo[2]) + " % at 5 to 8");
            Figure("depth of field, " + name + ", blurred before a sharp background: " +
                Text(static_cast<float>(blurred.psnr)) + " dB within 25 px of the outline; " +
                Text(blurred.offOutside) + " levels off at most within 3 px outside");
            EXPECT_EQ(MaxDifference(sharpObject, sharpReference, {380, 230, 460, 310}), 0.0f);
            EXPECT_GE(sharp.psnr, 30.0);
            EXPECT_GE(blurred.psnr, 30.0);
            // Too much taken out is as wrong as too little.
            EXPECT_LE(
                std::max({std::fabs(sharp.halo[0]), std::fabs(sharp.halo[1]), std::fabs(sharp.halo[2])}),
                0.1f);
        }
    }
}

} // namespace
