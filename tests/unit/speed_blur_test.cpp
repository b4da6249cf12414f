/*
 * Checks the speed blur from its table of levels up to its hook on the host's flush. FakeHost
 * holds the host's variables and records, and plain functions that stand in the host's place
 * append to one event list, so the order of calls can be compared across all of them. The fixture
 * registers these addresses with the fake loader and runs SetUpSpeedBlur, after which tests change
 * the fake host and call DrawSpeedBlur, UpdateSpeedBlur or OnFlushAltRenderTarget. Expected layers
 * come from ExpectedQuads, which repeats the drawing arithmetic and replays rand() from the same
 * seed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fake_aml.h"
#include "host/build_check.h"
#include "host/hook_table.h"
#include "host/host_layout.h"
#include "host/host_symbols.h"
#include "host_lookups.h"
#include "log_lines.h"
#include "modframe/log.h"
#include "settings/config.h"
#include "speedblur/speed_blur.h"
#include "test_files.h"
#include "wiring/setup.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using Quad = std::array<RwOpenGLVertexView, 4>;

// The fixture puts this value into each vertex and ExpectQuad looks for it again. It is exact in
// binary, so plain equality works.
constexpr float kUntouched = -7.5f; // the vertex float at byte 12, which no one may write
// The fixture seeds rand() with this number, and expected values are computed by seeding with it
// again.
constexpr unsigned kSeed = 20240607;

// The host's records hold addresses as 32-bit numbers. The cast drops the upper half of a wider
// pointer, so the tests need a build with 32-bit addresses.
uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
template <typename Fn> void* Code(Fn function) { return reinterpret_cast<void*>(function); }

// The host's side of the speed blur: its records in memory and recording functions.
struct FakeHost {
    // Width and height are powers of two, which makes the half-pixel offsets 0.5 / 512 and 0.5 /
    // 256 exact floats.
    RsGlobalView screen{0, 512, 256};
    CameraView camera{};
    PostEffectsImfView imf{};
    uint8_t alpha = 120;
    uint8_t speedFX = 1;
    uint8_t testMode = 0;
    uint8_t userFlag = 1;
    uint8_t userFlagCurrentFrame = 1;
    uint8_t cutscene = 0;
    uint8_t flushedSinceSwap = 0;
    float manualSpeed = 0.0f;
    MatrixView matrix{};
    VehicleView vehicle{};
    bool hasVehicle = true;
    float playerSpeed[3] = {};
    // Zero means no back target. Tests that want one store the address of target here; the rest of
    // the pointer chain is already linked by the fixture.
    uint32_t backTarget = 0;
    RenderTargetView target{};
    PolymorphicView object{};
    // Just long enough for the flush slot to be the last entry. The others stay zero, so a call
    // through a wrong slot does not reach a recording function.
    uint32_t vtable[kBackTargetFlushSlot + 1] = {};

    // One list for all host functions, which makes the order between different functions visible.
    std::vector<std::string> events;
    // Copies taken at each draw, because the next layer overwrites the same four vertices in imf.
    std::vector<Quad> quads;
    std::vector<std::pair<void*, int>> slotCalls;
    // Lets a test change the host's state between two layers; empty means nothing happens.
    std::function<void()> afterDraw;
};
// The host functions are plain function pointers without a context argument, so they find the
// current test's host here. It is set first in SetUp and cleared in TearDown.
FakeHost* fake = nullptr;

void HostStore() { fake->events.emplace_back("store"); }
void HostSet() { fake->events.emplace_back("set"); }
void HostReStore() { fake->events.emplace_back("restore"); }
void HostDraw(int primitiveType, void* vertices, int count)
{
    EXPECT_EQ(primitiveType, 4);
    EXPECT_EQ(count, 4);
    // The host must be given its own vertex array, not a copy of it.
    EXPECT_EQ(vertices, fake->imf.vertices);
    const auto* v = static_cast<const RwOpenGLVertexView*>(vertices);
    fake->quads.push_back({v[0], v[1], v[2], v[3]});
    fake->events.emplace_back("draw");
    // Runs after the vertices were copied, so a change made here first shows in the following
    // layer.
    if (fake->afterDraw) fake->afterDraw();
}
// The lookup is recorded even when it returns null, so tests can count the calls in either case.
void* HostFindPlayerVehicle(int player, bool remote)
{
    EXPECT_EQ(player, -1);
    EXPECT_FALSE(remote);
    fake->events.emplace_back("vehicle");
    return fake->hasVehicle ? &fake->vehicle : nullptr;
}
float* HostFindPlayerSpeed(int player)
{
    EXPECT_EQ(player, -1);
    fake->events.emplace_back("speed");
    return fake->playerSpeed;
}
void HostFlush() { fake->events.emplace_back("flush"); }
// Keeps the object pointer and the argument, which show that the call went through the right
// record.
void HostBackTargetSlot(void* self, int argument)
{
    fake->slotCalls.emplace_back(self, argument);
    fake->events.emplace_back("slot6");
}

// The speed blur's lookups in their order: the first kSpeedBlurAlways whatever Misc/SpeedFX holds.
const std::vector<std::string> kOwnLookups(std::begin(lookups::kSpeedBlur), std::end(lookups::kSpeedBlur));
// The leading part of the same list, expected when the stored setting switches the blur off.
const std::vector<std::string> kLookupsAlways(
    std::begin(lookups::kSpeedBlur), std::begin(lookups::kSpeedBlur) + lookups::kSpeedBlurAlways);

// The layers as the drawing rules give them on a screen that stays the same, after srand(seed).
std::vector<Quad> ExpectedQuads(
    const SpeedBlurLevel& level, int32_t mode, const FakeHost& host, unsigned seed)
{
    const float w = static_cast<float>(host.screen.width);
    const float h = static_cast<float>(host.screen.height);
    // The texture range is moved by half a pixel at both ends: for a width of 512 it runs from
    // 1/1024 to 1 + 1/1024.
    const float uMin = 0.5f / w;
    const float vMin = 0.5f / h;
    const float uMax = (w + 0.5f) / w;
    const float vMax = (h + 0.5f) / h;
    const bool oneSided = mode == 1 || mode == 2;
    // Integer division, which turns the step of 4 found in all rows into 2.
    const int32_t step = oneSided ? level.zoomStep / 2 : level.zoomStep;
    const int32_t jitter = oneSided ? 0 : level.jitter;
    // Restarts rand() so that r1 and r2 below are the numbers DrawSpeedBlur took after the same
    // seed. A level without jitter takes none.
    srand(seed);
    float jx = 0.0f;
    float jy = 0.0f;
    if (jitter >= 1) {
        // With a RAND_MAX of 2^31 - 1 the factor scales the number to the range 0 to 1. r1 has to
        // be taken before r2, since the first number shakes horizontally.
        const float r1 = static_cast<float>(rand()) * 0x1p-31f;
        const float r2 = static_cast<float>(rand()) * 0x1p-31f;
        jx = static_cast<float>(jitter) / 250.0f * uMax * r1;
        jy = static_cast<float>(jitter) / 250.0f * vMax * r2;
    }
    // The step counts in 1/400 of the range: a step of 4 insets each layer by another 1%, so five
    // layers end at 5%. The halved step of 2 gives 0.5% for each layer.
    const float stepU = uMax * static_cast<float>(step) / 400.0f;
    const float stepV = vMax * static_cast<float>(step) / 400.0f;
    std::vector<Quad> quads;
    float a = 0.0f;
    float b = 0.0f;
    for (int32_t k = 1; k <= level.layers; ++k) {
        // The inset is summed layer by layer. Computing k * stepU instead could round differently
        // and break the exact comparison.
        a += stepU;
        b += stepV;
        // Mode 2 holds the left edge in place and mode 1 the right one. In both modes the vertical
        // inset is dropped as well.
        const float aLeft = mode == 2 ? 0.0f : a;
        const float aRight = mode == 1 ? 0.0f : a;
        const float bb = oneSided ? 0.0f : b;
        Quad q{};
        const float xs[4] = {0.0f, w, 0.0f, w};
        const float ys[4] = {0.0f, 0.0f, h, h};
        const float us[4] = {uMin + aLeft + jx, uMax - aRight - jx, uMin + aLeft + jx, uMax - aRight - jx};
        // The first two vertices, at y = 0, sample near vMax and the last two near vMin, so the
        // texture is read upside down relative to the screen. The first pair moves by jx here too,
        // and only the second pair uses jy.
        const float vs[4] = {vMax - bb - jx, vMax - bb - jx, vMin + bb + jy, vMin + bb + jy};
        for (int i = 0; i < 4; ++i)
            q[i] = {xs[i], ys[i], host.imf.z, kUntouched, 255, 255, 255, host.alpha, us[i], vs[i]};
        quads.push_back(q);
    }
    return quads;
}

// Strict single precision gives the same float for the same operations; the desktop build's x87
// excess precision may differ in the last places.
void ExpectSameFloat(float actual, float expected)
{
#if FLT_EVAL_METHOD == 0
    EXPECT_EQ(actual, expected);
#else
    EXPECT_FLOAT_EQ(actual, expected);
#endif
}

// Positions, depth and alpha are passed on without arithmetic that could round, so they are
// compared exactly; only the texture coordinates go through ExpectSameFloat.
void ExpectQuad(const Quad& actual, const Quad& expected, int layer)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("layer " + std::to_string(layer) + ", vertex " + std::to_string(i));
        EXPECT_EQ(actual[i].x, expected[i].x);
        EXPECT_EQ(actual[i].y, expected[i].y);
        EXPECT_EQ(actual[i].z, expected[i].z);
        EXPECT_EQ(actual[i].unknown12, kUntouched);
        EXPECT_EQ(actual[i].red, 255);
        EXPECT_EQ(actual[i].green, 255);
        EXPECT_EQ(actual[i].blue, 255);
        EXPECT_EQ(actual[i].alpha, expected[i].alpha);
        ExpectSameFloat(actual[i].u, expected[i].u);
        ExpectSameFloat(actual[i].v, expected[i].v);
    }
}

void ExpectQuads(const std::vector<Quad>& actual, const std::vector<Quad>& expected)
{
    // A different number of layers ends the helper here, before the loop could index past the
    // shorter list. Layers are numbered from 1 in the failure messages.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k) ExpectQuad(actual[k], expected[k], static_cast<int>(k + 1));
}

// The events of one drawing of `layers` layers.
std::vector<std::string> DrawEvents(int layers)
{
    // The render state is stored and set once for all layers and restored once after the last: two
    // layers give store, set, draw, draw, restore.
    std::vector<std::string> events = {"store", "set"};
    for (int k = 0; k < layers; ++k) events.emplace_back("draw");
    events.emplace_back("restore");
    return events;
}

// Gives each test a complete fake host with the blur set up and switched on. The camera record is
// zero, so tests draw in mode 0 unless they call SetCameraMode.
class SpeedBlur : public testing::Test {
protected:
    void SetUp() override
    {
        fake = &host_;
        // The texture coordinates start at -1, a value the checks can tell from a written one.
        // That is how a test sees that no vertex was touched.
        for (RwOpenGLVertexView& v : host_.imf.vertices) v = {0, 0, 0, kUntouched, 0, 0, 0, 0, -1.0f, -1.0f};
        host_.imf.z = 0.25f;
        // The bounds get the same mark. DrawSpeedBlur writes them even when it draws nothing, so a
        // uMin other than -1 proves that it was called.
        host_.imf.uMin = host_.imf.vMin = host_.imf.uMax = host_.imf.vMax = -1.0f;
        host_.vehicle.matrix = Address(&host_.matrix);
        host_.vehicle.kindCode = 1;
        // Links the chain from the render target to its object, to the object's function table and
        // to the recording function in the flush slot. backTarget itself stays zero until a test
        // sets it.
        host_.target.object = Address(&host_.object);
        host_.object.vtable = Address(host_.vtable);
        host_.vtable[kBackTargetFlushSlot] = Address(Code(HostBackTargetSlot));

        // Each symbol the set-up looks up is paired with a variable of the fake host or one of its
        // functions. A name without an entry here would count as missing, and the blur would be
        // left out.
        const std::pair<const char*, void*> symbols[] = {
            {lookups::kSpeedBlur[0], Code(HostReStore)},
            {lookups::kSpeedBlur[1], Code(HostStore)},
            {lookups::kSpeedBlur[2], Code(HostSet)},
            {lookups::kSpeedBlur[3], &host_.imf},
            {lookups::kSpeedBlur[4], &host_.alpha},
            {"backTarget", &host_.backTarget},
            {"flushedSinceSwap", &host_.flushedSinceSwap},
            {"_ZN12CPostEffects10m_bSpeedFXE", &host_.speedFX},
            {"_ZN12CPostEffects18m_bSpeedFXTestModeE", &host_.testMode},
            {"_ZN12CPostEffects18m_bSpeedFXUserFlagE", &host_.userFlag},
            {"_ZN12CPostEffects30m_bSpeedFXUserFlagCurrentFrameE", &host_.userFlagCurrentFrame},
            {"_ZN12CPostEffects33m_fSpeedFXManualSpeedCurrentFrameE", &host_.manualSpeed},
            {"RsGlobal", &host_.screen},
            {"TheCamera", &host_.camera},
            {"_ZN12CCutsceneMgr10ms_runningE", &host_.cutscene},
            {"_Z17FindPlayerVehicleib", Code(HostFindPlayerVehicle)},
            {"_Z15FindPlayerSpeedi", Code(HostFindPlayerSpeed)},
            {"_Z28RwIm2DRenderPrimitive_BUGFIX15RwPrimitiveTypeP14RwOpenGLVertexi", Code(HostDraw)},
            {"_Z24emu_FlushAltRenderTargetv", Code(HostFlush)},
        };
        for (const auto& [name, address] : symbols) fake_aml::SetSymbol(name, address);
        // Has to be true before SetUpWith runs, because the set-up installs nothing on a build
        // that did not match.
        HostBuildMatches = true; // as the render channel's set-up finds it
        SetUpWith("1");
        // Seeded last, directly before the test body, so the first numbers a test's drawing takes
        // are the first two after kSeed.
        srand(kSeed);
    }
    // The loader's symbols and settings, the hook table and the build flag are shared with other
    // tests in the process, so each is put back to an empty or false state.
    void TearDown() override
    {
        fake_aml::ClearSymbols();
        fake_aml::Reset(false);
        fake_aml::Values().erase({"Misc", "SpeedFX"});
        Hooks.oldFlushAltRenderTarget = nullptr;
        fake = nullptr;
        HostBuildMatches = false;
    }

    // Runs the set-up with Misc/SpeedFX stored as `text` (absent when null).
    void SetUpWith(const char* text)
    {
        // Clears what an earlier set-up recorded. Tests run the set-up a second time after the
        // fixture's own run, and their hook and lookup checks must see only the later one.
        fake_aml::Reset(false);
        if (text != nullptr)
            fake_aml::Values()[{"Misc", "SpeedFX"}] = text;
        else
            fake_aml::Values().erase({"Misc", "SpeedFX"});
        // Without this, a set-up that places no hook would leave the pointer of the previous run
        // in the table.
        Hooks.oldFlushAltRenderTarget = nullptr;
        // The set-up can end without making a config entry. Comparing the last entry before and
        // after shows whether there is a new one to delete, so an older entry is not freed by
        // mistake.
        ConfigEntry* before = Config::pLastEntry;
        SetUpSpeedBlur();
        // The set-up leaves its entry to the process; each test gives it back.
        if (Config::pLastEntry != before) {
            delete Config::pLastEntry;
            Config::pLastEntry = before;
        }
    }

    // The mode is stored in camera 2, while camera 0 holds mode 1. Code that ignored activeCam
    // would draw the one-sided picture and fail the comparison in the other modes.
    void SetCameraMode(int32_t mode)
    {
        host_.camera.activeCam = 2;
        host_.camera.cams[0].mode = 1; // an inactive camera's mode is never read
        host_.camera.cams[2].mode = mode;
    }

    FakeHost host_;
};

// The other tests take their expectations from this table, so its values are checked once against
// literals. The columns are minimum speed, layers, zoom step and jitter.
TEST(SpeedBlurLevels, AreTheSevenConstantRows)
{
    const SpeedBlurLevel expected[kSpeedBlurLevelCount] = {{0.6f, 1, 4, 0}, {0.7f, 2, 4, 0}, {0.8f, 3, 4, 0},
        {0.9f, 3, 4, 0}, {0.93f, 4, 4, 1}, {0.96f, 4, 4, 2}, {1.0f, 5, 4, 3}};
    for (int row = 0; row < kSpeedBlurLevelCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(SpeedBlurLevels[row].minSpeed, expected[row].minSpeed);
        EXPECT_EQ(SpeedBlurLevels[row].layers, expected[row].layers);
        EXPECT_EQ(SpeedBlurLevels[row].zoomStep, expected[row].zoomStep);
        EXPECT_EQ(SpeedBlurLevels[row].jitter, expected[row].jitter);
    }
}

// ---- DrawSpeedBlur ----

struct RowCase {
    std::string name;
    float speed;
    int row; // -1: nothing drawn
};

// Tries each threshold itself and the next float below it, which must fall to the row beneath:
// just under 0.6 gives row -1, so nothing is drawn. NaN compares false with each minimum speed and
// selects no row either.
std::vector<RowCase> RowCases()
{
    std::vector<RowCase> cases = {{"speed_0_59", 0.59f, -1}, {"speed_0", 0.0f, -1}, {"speed_2_5", 2.5f, 6},
        {"speed_negative", -1.0f, -1}, {"speed_nan", std::nanf(""), -1}};
    for (int row = 0; row < kSpeedBlurLevelCount; ++row) {
        const float minSpeed = SpeedBlurLevels[row].minSpeed;
        cases.push_back({"row" + std::to_string(row) + "_at_min_speed", minSpeed, row});
        cases.push_back(
            {"row" + std::to_string(row) + "_just_below", std::nextafter(minSpeed, 0.0f), row - 1});
    }
    return cases;
}

class SpeedBlurRows : public SpeedBlur, public testing::WithParamInterface<RowCase> { };

// The rows are tried from the fastest down, so a speed of 2.5 takes row 6 although it also reaches
// the minimum of the other rows.
TEST_P(SpeedBlurRows, TheFirstRowFromTheTopWhoseMinSpeedIsReachedIsDrawn)
{
    const RowCase& c = GetParam();
    DrawSpeedBlur(c.speed);
    // Below the lowest row the host must not even be asked to store its render state.
    if (c.row < 0) {
        EXPECT_THAT(host_.events, IsEmpty());
        return;
    }
    const SpeedBlurLevel& level = SpeedBlurLevels[c.row];
    EXPECT_EQ(host_.events, DrawEvents(level.layers));
    // Mode 0, since the zeroed camera record has camera 0 active in mode 0.
    ExpectQuads(host_.quads, ExpectedQuads(level, 0, host_, kSeed));
    // Each shaking row takes two numbers from rand(), the others none.
    const int taken = level.jitter >= 1 ? 2 : 0;
    const int next = rand();
    srand(kSeed);
    for (int i = 0; i < taken; ++i) rand();
    EXPECT_EQ(next, rand());
}

INSTANTIATE_TEST_SUITE_P(SpeedBlurBoundaries, SpeedBlurRows, testing::ValuesIn(RowCases()),
    [](const testing::TestParamInfo<RowCase>& param) { return param.param.name; });

TEST_F(SpeedBlur, TheFloatNearest0_93SelectsRow4WithFourShakingLayers)
{
    DrawSpeedBlur(0.93f);
    EXPECT_EQ(host_.quads.size(), 4u);
    // Replays the first random number alone; the second one affects only the two lower vertices,
    // which are not examined here.
    srand(kSeed);
    const float r1 = static_cast<float>(rand()) * 0x1p-31f;
    // Row 4 has a jitter of 1, so the shake is at most 1/250 of uMax.
    const float jx = 1.0f / 250.0f * host_.imf.uMax * r1;
    EXPECT_GT(jx, 0.0f);
    const float a = host_.imf.uMax * 4.0f / 400.0f;
    ExpectSameFloat(host_.quads[0][0].u, host_.imf.uMin + a + jx);
    ExpectSameFloat(host_.quads[0][1].u, host_.imf.uMax - a - jx);
}

// The bounds are written ahead of the choice of a level, so a speed of 0.59, just too low for the
// first row, still updates them to the new screen size.
TEST_F(SpeedBlur, TheTextureBoundsAreWrittenEvenWhenNothingIsDrawn)
{
    host_.screen = {0, 640, 480};
    DrawSpeedBlur(0.59f);
    EXPECT_EQ(host_.imf.uMin, 0.5f / 640.0f);
    EXPECT_EQ(host_.imf.vMin, 0.5f / 480.0f);
    EXPECT_EQ(host_.imf.uMax, 640.5f / 640.0f);
    EXPECT_EQ(host_.imf.vMax, 480.5f / 480.0f);
    EXPECT_THAT(host_.events, IsEmpty());
    for (const RwOpenGLVertexView& v : host_.imf.vertices) EXPECT_EQ(v.u, -1.0f) << "no vertex is touched";
}

// The lowest row draws one layer without shake, which allows a comparison with numbers worked out
// by hand.
TEST_F(SpeedBlur, OneLayerSamplesARegionOnePercentSmallerOnEverySide)
{
    DrawSpeedBlur(0.6f);
    // 512 x 256: uMin = 2^-10, vMin = 2^-9, uMax = 1 + 2^-10, vMax = 1 + 2^-9, A = uMax / 100.
    EXPECT_EQ(host_.imf.uMin, 0.0009765625f);
    EXPECT_EQ(host_.imf.vMin, 0.001953125f);
    EXPECT_EQ(host_.imf.uMax, 1.0009765625f);
    EXPECT_EQ(host_.imf.vMax, 1.001953125f);
    ASSERT_EQ(host_.quads.size(), 1u);
    const Quad& q = host_.quads[0];
    // Left edge 0.0009766 + 0.0100098 = 0.0109863, right edge 1.0009766 - 0.0100098 = 0.9909668.
    // Vertically B = vMax / 100 = 0.0100195, so the upper row samples at 0.9919336 and the lower
    // one at 0.0119727.
    EXPECT_NEAR(q[0].u, 0.0109863f, 1e-6f);
    EXPECT_NEAR(q[1].u, 0.9909668f, 1e-6f);
    EXPECT_NEAR(q[0].v, 0.9919336f, 1e-6f);
    EXPECT_NEAR(q[2].v, 0.0119727f, 1e-6f);
    EXPECT_EQ(q[1].u, q[3].u);
    EXPECT_EQ(q[0].v, q[1].v);
    EXPECT_EQ(q[2].v, q[3].v);
}

TEST_F(SpeedBlur, EachLayerFillsTheFourVerticesThenTheRestCoordinatesComeBack)
{
    DrawSpeedBlur(1.0f);
    EXPECT_EQ(host_.events, DrawEvents(5));
    ASSERT_EQ(host_.quads.size(), 5u);
    ExpectQuads(host_.quads, ExpectedQuads(SpeedBlurLevels[6], 0, host_, kSeed));
    // The vertices go left to right along y = 0 and then along y = 256, so the indexes 0 and 2 are
    // the left edge and 1 and 3 the right.
    const float x[4] = {0, 512, 0, 512};
    const float y[4] = {0, 0, 256, 256};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(host_.quads[4][i].x, x[i]);
        EXPECT_EQ(host_.quads[4][i].y, y[i]);
        EXPECT_EQ(host_.quads[4][i].z, 0.25f);
        EXPECT_EQ(host_.quads[4][i].alpha, 120);
    }
    // Each layer is inset further, toward the centre.
    for (int k = 1; k < 5; ++k) {
        // The shake is the same for all layers of one drawing, so it cannot upset this order.
        EXPECT_GT(host_.quads[k][0].u, host_.quads[k - 1][0].u);
        EXPECT_LT(host_.quads[k][1].u, host_.quads[k - 1][1].u);
    }
    // After the last layer the shared vertices again cover the plain 0 to 1 range, with v no
    // longer upside down, and the float at byte 12 is still as it was.
    const float restU[4] = {0, 1, 0, 1};
    const float restV[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(host_.imf.vertices[i].u, restU[i]);
        EXPECT_EQ(host_.imf.vertices[i].v, restV[i]);
        EXPECT_EQ(host_.imf.vertices[i].unknown12, kUntouched);
    }
}

TEST_F(SpeedBlur, ScreenSizeDepthAndAlphaAreReadAgainForEachLayer)
{
    // Runs after each draw: the second layer must see 1024 x 512, alpha 130 and depth 1.25. The
    // change after the second draw has no effect, as no third layer follows.
    host_.afterDraw = [this] {
        host_.screen = {0, host_.screen.width * 2, host_.screen.height * 2};
        host_.alpha = static_cast<uint8_t>(host_.alpha + 10);
        host_.imf.z += 1.0f;
    };
    // 0.7 selects row 1, the lowest row with two layers.
    DrawSpeedBlur(0.7f);
    ASSERT_EQ(host_.quads.size(), 2u);
    EXPECT_EQ(host_.quads[0][3].x, 512.0f);
    EXPECT_EQ(host_.quads[0][3].y, 256.0f);
    EXPECT_EQ(host_.quads[0][3].alpha, 120);
    EXPECT_EQ(host_.quads[0][3].z, 0.25f);
    EXPECT_EQ(host_.quads[1][3].x, 1024.0f);
    EXPECT_EQ(host_.quads[1][3].y, 512.0f);
    EXPECT_EQ(host_.quads[1][3].alpha, 130);
    EXPECT_EQ(host_.quads[1][3].z, 1.25f);
    // The texture bounds stay those of the first screen size.
    EXPECT_EQ(host_.imf.uMin, 0.5f / 512.0f);
    // imf.uMax still belongs to the 512-pixel screen, so the step is not doubled along with the
    // size. The second layer is inset by twice the first step.
    const float a = host_.imf.uMax * 4.0f / 400.0f;
    ExpectSameFloat(host_.quads[1][0].u, host_.imf.uMin + (a + a));
}

TEST_F(SpeedBlur, TheShakeUsesTwoSeededRandomNumbersInOrder)
{
    // The two numbers are taken in advance and the seed is set again, so DrawSpeedBlur receives
    // the same pair.
    srand(99);
    const float r1 = static_cast<float>(rand()) * 0x1p-31f;
    const float r2 = static_cast<float>(rand()) * 0x1p-31f;
    srand(99);
    DrawSpeedBlur(1.0f);
    const float jx = 3.0f / 250.0f * host_.imf.uMax * r1;
    const float jy = 3.0f / 250.0f * host_.imf.vMax * r2;
    // With equal shakes the checks below could not tell which of the two a coordinate used.
    ASSERT_NE(jx, jy);
    // The first layer's inset; row 6 has a step of 4, which is 1% of the range.
    const float a = host_.imf.uMax * 4.0f / 400.0f;
    const float b = host_.imf.vMax * 4.0f / 400.0f;
    const Quad& q = host_.quads[0];
    ExpectSameFloat(q[0].u, host_.imf.uMin + a + jx);
    ExpectSameFloat(q[1].u, host_.imf.uMax - a - jx);
    ExpectSameFloat(q[0].v, host_.imf.vMax - b - jx); // the top row shakes with jx
    ExpectSameFloat(q[2].v, host_.imf.vMin + b + jy);
    // The shake stays below 3/250 of the span.
    EXPECT_LT(jx, 0.012f * host_.imf.uMax);
}

struct CameraCase {
    std::string name;
    int32_t mode;
};

// Runs the fastest level, which has both five layers and a shake, in each camera mode.
class SpeedBlurCameras : public SpeedBlur, public testing::WithParamInterface<CameraCase> { };

TEST_P(SpeedBlurCameras, ModesOneAndTwoStretchFromOneSideWithHalfTheStepAndNoShake)
{
    const int32_t mode = GetParam().mode;
    SetCameraMode(mode);
    DrawSpeedBlur(1.0f);
    EXPECT_EQ(host_.events, DrawEvents(5));
    ExpectQuads(host_.quads, ExpectedQuads(SpeedBlurLevels[6], mode, host_, kSeed));

    const PostEffectsImfView& imf = host_.imf;
    const bool oneSided = mode == 1 || mode == 2;
    // Rebuilds the horizontal step apart from ExpectedQuads: 2/400 of uMax in the one-sided modes,
    // which adds up to 2.5% after five layers, and 4/400 otherwise.
    const float stepU = imf.uMax * (oneSided ? 2.0f : 4.0f) / 400.0f;
    float a = 0.0f;
    for (const Quad& q : host_.quads) {
        a += stepU;
        // In the other modes top and bottom both move in. Each edge is inset by at most 5% plus a
        // shake of at most 1.2%, so the two stay more than half the texture apart.
        if (!oneSided) {
            EXPECT_GT(q[0].v, q[2].v + 0.5f);
            EXPECT_LT(q[0].v, imf.vMax);
            continue;
        }
        // In the one-sided modes the vertical range stays at its full extent in each layer.
        EXPECT_EQ(q[0].v, imf.vMax);
        EXPECT_EQ(q[1].v, imf.vMax);
        EXPECT_EQ(q[2].v, imf.vMin);
        EXPECT_EQ(q[3].v, imf.vMin);
        const int fixedSide = mode == 1 ? 1 : 0; // mode 1 keeps the right edge, mode 2 the left
        const float fixedU = mode == 1 ? imf.uMax : imf.uMin;
        EXPECT_EQ(q[fixedSide].u, fixedU);
        // Adding 2 leads to the lower vertex on the same side.
        EXPECT_EQ(q[fixedSide + 2].u, fixedU);
        const float movedU = mode == 1 ? imf.uMin + a : imf.uMax - a;
        // 1 - fixedSide is the upper vertex on the opposite side and 3 - fixedSide the lower one:
        // for mode 1 these are 0 and 2, for mode 2 they are 1 and 3.
        ExpectSameFloat(q[1 - fixedSide].u, movedU);
        ExpectSameFloat(q[3 - fixedSide].u, movedU);
    }
    const int next = rand();
    srand(kSeed);
    if (!oneSided) {
        rand();
        rand();
    }
    EXPECT_EQ(next, rand()) << "only the usual camera shakes";
}

// Modes 3 and 4 are included to show that they draw like mode 0 and that only 1 and 2 are treated
// differently.
INSTANTIATE_TEST_SUITE_P(SpeedBlurModes, SpeedBlurCameras,
    testing::Values(CameraCase{"usual_0", 0}, CameraCase{"mode_1", 1}, CameraCase{"mode_2", 2},
        CameraCase{"mode_3", 3}, CameraCase{"mode_4", 4}),
    [](const testing::TestParamInfo<CameraCase>& param) { return param.param.name; });

// ---- UpdateSpeedBlur ----

// A vehicle on the forward-drive path, with f = the x velocity along the x direction.
void DriveForward(FakeHost& h, float f, float speedScale)
{
    // Kind 0, the flag bit and a negative gate together open the forward path. Changing any one of
    // them sends UpdateSpeedBlur to the general path, which asks for the player's speed.
    h.vehicle.kindCode = 0;
    h.vehicle.driveFlags = kForwardDriveFlag;
    h.vehicle.driveGate = -1.0f;
    h.vehicle.velocity[0] = f;
    // These components meet a direction of zero and drop out of the product, so f is exactly the x
    // velocity. Code using another row of the matrix or the bare length of the velocity would get
    // a different result.
    h.vehicle.velocity[1] = 5.0f;
    h.vehicle.velocity[2] = -7.0f;
    h.matrix.direction[0] = 1.0f;
    h.vehicle.speedScale = speedScale;
}

using Arrange = std::function<void(FakeHost&)>;

// Captures by value, so the returned function can be stored and run later. more runs after
// DriveForward and may therefore overwrite what it set.
Arrange Forward(
    float f, float speedScale, const Arrange& more = [](FakeHost&) {})
{
    return [=](FakeHost& h) {
        DriveForward(h, f, speedScale);
        more(h);
    };
}

// One host state and what UpdateSpeedBlur must do with it. The lookup counts tell apart paths that
// draw the same number of layers.
struct UpdateCase {
    std::string name;
    Arrange arrange;
    int layers;         // layers drawn
    bool boundsWritten; // DrawSpeedBlur ran
    int vehicleLookups;
    int speedLookups;
    float manualSpeedAfter;
};

class SpeedBlurUpdate : public SpeedBlur, public testing::WithParamInterface<UpdateCase> { };

// Before each case: every switch on, no manual speed, no cutscene, a vehicle of kind 1 at speed 2.5.
TEST_P(SpeedBlurUpdate, DrawsOnlyWhereTheSwitchesVehicleAndCutsceneAllow)
{
    const UpdateCase& c = GetParam();
    // Length of the vector (1.5, 2, 0) is 2.5, which selects row 6 with its five layers.
    host_.playerSpeed[0] = 1.5f;
    host_.playerSpeed[1] = 2.0f;
    // Comes after the defaults so that a case can replace the speed as well.
    c.arrange(host_);
    UpdateSpeedBlur();
    EXPECT_EQ(host_.quads.size(), static_cast<size_t>(c.layers));
    // Zero layers with written bounds means that DrawSpeedBlur was called with too low a speed;
    // unwritten bounds mean it was not called.
    EXPECT_EQ(host_.imf.uMin != -1.0f, c.boundsWritten);
    EXPECT_EQ(std::count(host_.events.begin(), host_.events.end(), "vehicle"), c.vehicleLookups);
    EXPECT_EQ(std::count(host_.events.begin(), host_.events.end(), "speed"), c.speedLookups);
    EXPECT_EQ(host_.manualSpeed, c.manualSpeedAfter);
    EXPECT_EQ(host_.userFlagCurrentFrame, 1) << "set on every path";
}

std::vector<UpdateCase> UpdateCases()
{
    using H = FakeHost;
    const Arrange nothing = [](H&) {};
    // A cutscene stops only the general path, and before the player's speed is asked for. The
    // forward path draws regardless.
    const Arrange cutscene = [](H& h) { h.cutscene = 1; };
    // The forward speed is 2 * f * (1 + speedScale), clamped to 0 to 1: f = 0.25 with a scale of
    // 0.4 gives 0.7 and two layers, and a scale of -3 gives -3.2, clamped to 0, so nothing is
    // drawn. Test mode stores 1 as the manual speed even when the effect is switched off, and a
    // manual speed other than 0 ends the update after the vehicle lookup. Kinds 3 to 6 end it
    // there too.
    return {
        {"general_path_2_5", nothing, 5, true, 1, 1, 0.0f},
        {"general_path_0_59", [](H& h) { h.playerSpeed[0] = 0.59f, h.playerSpeed[1] = 0.0f; }, 0, true, 1, 1,
            0.0f},
        {"general_path_cutscene", cutscene, 0, false, 1, 0, 0.0f},
        {"speed_fx_off", [](H& h) { h.speedFX = 0, h.userFlagCurrentFrame = 0; }, 0, false, 0, 0, 0.0f},
        {"user_flag_off", [](H& h) { h.userFlag = 0; }, 0, false, 0, 0, 0.0f},
        {"current_frame_flag_off", [](H& h) { h.userFlagCurrentFrame = 0; }, 0, false, 0, 0, 0.0f},
        {"test_mode", [](H& h) { h.testMode = 1; }, 0, false, 1, 0, 1.0f},
        {"test_mode_speed_fx_off", [](H& h) { h.testMode = 1, h.speedFX = 0; }, 0, false, 0, 0, 1.0f},
        {"manual_speed", [](H& h) { h.manualSpeed = 0.5f; }, 0, false, 1, 0, 0.5f},
        {"no_vehicle", [](H& h) { h.hasVehicle = false; }, 0, false, 1, 0, 0.0f},
        {"kind_2", [](H& h) { h.vehicle.kindCode = 2; }, 5, true, 1, 1, 0.0f},
        {"kind_3", [](H& h) { h.vehicle.kindCode = 3; }, 0, false, 1, 0, 0.0f},
        {"kind_4", [](H& h) { h.vehicle.kindCode = 4; }, 0, false, 1, 0, 0.0f},
        {"kind_5", [](H& h) { h.vehicle.kindCode = 5; }, 0, false, 1, 0, 0.0f},
        {"kind_6", [](H& h) { h.vehicle.kindCode = 6; }, 0, false, 1, 0, 0.0f},
        {"kind_7", [](H& h) { h.vehicle.kindCode = 7; }, 5, true, 1, 1, 0.0f},
        // f = 0.3, float at 1184 = 0: speed 0.6, row 0, and FindPlayerSpeed is not asked.
        {"forward_f_0_3", Forward(0.3f, 0.0f), 1, true, 1, 0, 0.0f},
        {"forward_f_0_3_cutscene", Forward(0.3f, 0.0f, cutscene), 1, true, 1, 0, 0.0f},
        {"forward_scaled_to_0_7", Forward(0.25f, 0.4f), 2, true, 1, 0, 0.0f},
        // 2 * 0.8 * 1.5 = 2.4 is clamped to 1: row 6, as is every speed from 1 on.
        {"forward_clamped_to_1", Forward(0.8f, 0.5f), 5, true, 1, 0, 0.0f},
        {"forward_clamped_to_0", Forward(0.8f, -3.0f), 0, true, 1, 0, 0.0f},
        {"forward_along_y",
            [](H& h) {
                // An extra flag bit is set and the gate is only -0.5, so neither may be compared
                // with one exact value.
                h.vehicle.kindCode = 0, h.vehicle.driveFlags = kForwardDriveFlag | 0x01,
                h.vehicle.driveGate = -0.5f;
                // The large x velocity meets a direction of 0 and adds nothing; 0.35 * 2 gives f =
                // 0.7.
                h.vehicle.velocity[0] = 9.0f, h.vehicle.velocity[1] = 0.35f;
                h.matrix.direction[1] = 2.0f; // f = 0.7, speed 1.4: row 6 from the forward path alone
                // Without a player speed the general path would draw nothing, so the five layers
                // can come only from the forward path.
                h.playerSpeed[0] = 0.0f, h.playerSpeed[1] = 0.0f;
            },
            5, true, 1, 0, 0.0f},
        // f = 0.2 is not above 0.2: the general path, at speed 2.5.
        {"forward_f_0_2_falls_through", Forward(0.2f, 0.0f), 5, true, 1, 1, 0.0f},
        {"forward_low_f_cutscene", Forward(0.1f, 0.0f, cutscene), 0, false, 1, 0, 0.0f},
        {"forward_flag_bit_clear", Forward(0.3f, 0.0f, [](H& h) { h.vehicle.driveFlags = 0xF7; }), 5, true, 1,
            1, 0.0f},
        {"forward_gate_zero", Forward(0.3f, 0.0f, [](H& h) { h.vehicle.driveGate = 0.0f; }), 5, true, 1, 1,
            0.0f},
        {"forward_kind_1", Forward(0.3f, 0.0f, [](H& h) { h.vehicle.kindCode = 1; }), 5, true, 1, 1, 0.0f},
    };
}

INSTANTIATE_TEST_SUITE_P(SpeedBlurPaths, SpeedBlurUpdate, testing::ValuesIn(UpdateCases()),
    [](const testing::TestParamInfo<UpdateCase>& param) { return param.param.name; });

// The vehicle lookup is the sole event: it happens although the manual speed then ends the update,
// and neither a speed lookup nor a draw follows.
TEST_F(SpeedBlur, TheVehicleIsLookedUpBeforeTheManualSpeedIsTested)
{
    host_.manualSpeed = 0.25f;
    UpdateSpeedBlur();
    EXPECT_THAT(host_.events, ElementsAre("vehicle"));
}

// ---- OnFlushAltRenderTarget ----

TEST_F(SpeedBlur, WithoutAFlushSinceTheSwapOnlyTheHostsFlushRuns)
{
    host_.backTarget = Address(&host_.target);
    host_.flushedSinceSwap = 0;
    // UpdateSpeedBlur sets this flag to 1 on each of its paths, so a value that stays 0 shows that
    // it was not called.
    host_.userFlagCurrentFrame = 0;
    OnFlushAltRenderTarget();
    EXPECT_THAT(host_.events, ElementsAre("flush"));
    EXPECT_THAT(host_.slotCalls, IsEmpty());
    EXPECT_EQ(host_.userFlagCurrentFrame, 0) << "UpdateSpeedBlur did not run";
}

TEST_F(SpeedBlur, AfterAFlushTheBackTargetSlotRunsThenTheBlurThenTheHostsFlush)
{
    // Only the last link is added here; the fixture has already connected the target to its object
    // and function table.
    host_.backTarget = Address(&host_.target);
    host_.flushedSinceSwap = 1;
    host_.playerSpeed[0] = 2.5f;
    // Ends by calling the host's own flush through Hooks.oldFlushAltRenderTarget, which the
    // fixture's set-up filled in.
    OnFlushAltRenderTarget();
    std::vector<std::string> expected = {"slot6", "vehicle", "speed"};
    for (const std::string& e : DrawEvents(5)) expected.push_back(e);
    expected.emplace_back("flush");
    EXPECT_EQ(host_.events, expected);
    // The slot receives the object the target points to, not the target itself, together with the
    // argument 0.
    EXPECT_THAT(host_.slotCalls, ElementsAre(std::make_pair(static_cast<void*>(&host_.object), 0)));
}

TEST_F(SpeedBlur, ANullBackTargetSkipsOnlyTheCallThroughIt)
{
    host_.backTarget = 0;
    host_.flushedSinceSwap = 1;
    // 0.6 selects the lowest row, so a single draw keeps the expected list short.
    host_.playerSpeed[0] = 0.6f;
    OnFlushAltRenderTarget();
    EXPECT_THAT(host_.events, ElementsAre("vehicle", "speed", "store", "set", "draw", "restore", "flush"));
    EXPECT_THAT(host_.slotCalls, IsEmpty());
}

TEST_F(SpeedBlur, TheBackTargetIsReadAtEachCall)
{
    host_.flushedSinceSwap = 1;
    // Switches the blur off, which leaves only the slot and flush events in the list.
    host_.speedFX = 0;
    OnFlushAltRenderTarget();
    EXPECT_THAT(host_.slotCalls, IsEmpty());
    host_.backTarget = Address(&host_.target);
    OnFlushAltRenderTarget();
    EXPECT_THAT(host_.events, ElementsAre("flush", "slot6", "flush"));
    host_.backTarget = 0;
    OnFlushAltRenderTarget();
    // Still one call in total: after the pointer went back to zero, an address remembered from the
    // second call would have made it two.
    EXPECT_EQ(host_.slotCalls.size(), 1u);
}

// ---- SetUpSpeedBlur ----

TEST_F(SpeedBlur, WithSpeedFXStoredAs1TheHostsFlushIsHooked)
{
    SetUpWith("1");
    // One hook in all, although the fixture has already run the set-up once, because SetUpWith
    // clears the record.
    ASSERT_EQ(fake_aml::Hooks().size(), 1u);
    EXPECT_EQ(fake_aml::Hooks()[0].op, "HookFunction");
    EXPECT_EQ(fake_aml::Hooks()[0].target, Code(HostFlush));
    EXPECT_EQ(fake_aml::Hooks()[0].replacement, Code(OnFlushAltRenderTarget));
    // The fake loader returns the target as the old code, and the hook needs it to run the host's
    // flush after the blur.
    EXPECT_EQ(reinterpret_cast<void*>(Hooks.oldFlushAltRenderTarget), Code(HostFlush));
    // Its own record of everything it reads, none of it left to the renderer's set-up.
    EXPECT_EQ(fake_aml::Lookups(), kOwnLookups);
}

TEST_F(SpeedBlur, WithSpeedFXStoredAs0NothingIsHooked)
{
    // This second set-up replaces the fixture's, which had the effect switched on.
    SetUpWith("0");
    EXPECT_THAT(fake_aml::Hooks(), IsEmpty());
    EXPECT_EQ(Hooks.oldFlushAltRenderTarget, nullptr);
    // Only the post-effect symbols are resolved before the setting is read.
    EXPECT_EQ(fake_aml::Lookups(), kLookupsAlways);
}

TEST_F(SpeedBlur, WithoutAStoredSpeedFXTheDefaultOffIsWrittenAndNothingIsHooked)
{
    SetUpWith(nullptr);
    EXPECT_THAT(fake_aml::Hooks(), IsEmpty());
    // The missing setting is stored as well as assumed, so it can be found under its name
    // afterwards.
    EXPECT_EQ(fake_aml::Values().at({"Misc", "SpeedFX"}), "0");
}

TEST_F(SpeedBlur, OnABuildTheCheckDidNotPassNothingIsHookedAndTheLogSaysSo)
{
    // The log is opened before the set-up under test, in a fresh folder, so it holds nothing from
    // the fixture's own set-up.
    const std::string folder = testfiles::MakeTempFolder();
    fake_aml::SetLogFolder(folder.c_str());
    OpenLog(kLogFileName);
    HostBuildMatches = false;
    SetUpWith("1");
    EXPECT_THAT(fake_aml::Hooks(), IsEmpty());
    // Equality with the one line means that nothing else was logged on this path.
    EXPECT_EQ(testfiles::ReadFile(folder + kLogFileName), testlog::Line(logtext::SpeedBlurOtherBuild));
}

class SpeedBlurMissingSymbol : public SpeedBlur, public testing::WithParamInterface<std::string> { };

// Runs once for each symbol in the list, since a single one missing is enough to leave the entire
// effect out.
TEST_P(SpeedBlurMissingSymbol, LeavesTheSpeedBlurOutAndSaysSo)
{
    const std::string folder = testfiles::MakeTempFolder();
    fake_aml::SetLogFolder(folder.c_str());
    OpenLog(kLogFileName);
    // Removed after the fixture registered them all, so exactly one symbol is missing in the
    // set-up that follows.
    fake_aml::SetSymbol(GetParam().c_str(), nullptr);
    SetUpWith("1");
    EXPECT_THAT(fake_aml::Hooks(), IsEmpty());
    // Looks for the line within the log, so further messages about the missing symbol are allowed.
    EXPECT_THAT(testfiles::ReadFile(folder + kLogFileName),
        testing::HasSubstr(testlog::Line(logtext::SpeedBlurLeftOut)));
}

INSTANTIATE_TEST_SUITE_P(SpeedBlurSymbols, SpeedBlurMissingSymbol, testing::ValuesIn(kOwnLookups),
    [](const testing::TestParamInfo<std::string>& param) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in a case name. The cast is
        // needed because isalnum is undefined for negative values, which a plain char can hold.
        for (char ch : param.param) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

} // namespace
