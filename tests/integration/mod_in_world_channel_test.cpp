// The mod's render-thread channel in the desktop world: once the mod is loaded every packet 29 in
// the game's queue is the mod's, each viewport call of the game becomes one of its packets at the
// place where the game's own packet stood, and a host symbol that the game lacks takes away only
// the effect that needs it.
#include <GLES3/gl3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "game_standin_support.h"
#include "log_lines.h"
#include "mod_in_world_support.h"

namespace {

using namespace world_test;

std::string ModeName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "RenderThread" : "SingleThread";
}

// A session of frames, a resize and a viewport call of the game's own between frames.
struct Session {
    std::vector<GameStandInTraceRecord> trace;
    uint32_t senderRuns = 0;
    uint32_t handlerRuns = 0;
};

const std::vector<ViewportCall> kSessionCalls = {
    {0, 0, 64, 48}, {0, 0, 64, 48}, {0, 0, 64, 48}, {5, 7, 19, 13}, {0, 0, 40, 30}, {0, 0, 40, 30}};

Session RunSession(const GameControl& game, bool renderThread)
{
    Session session;
    const GameStandInOptions options{64, 48, renderThread, true};
    if (!game.Start(&options)) {
        ADD_FAILURE() << "the game did not start";
        return session;
    }
    game.RunFrames(3);
    game.SetScreenSize(40, 30);
    game.Viewport(5, 7, 19, 13);
    game.RunFrames(2);
    session.trace = game.Trace();
    session.senderRuns = game.ViewportSenderRuns();
    session.handlerRuns = game.ViewportHandlerRuns();
    game.Shutdown();
    return session;
}

// The game's commands in execution order, each viewport packet (the game's own or the mod's) with
// the GL viewport after it. The mod's other packets are left out, and so is shader creation: the
// mod makes its programs in the first frame.
std::vector<std::string> GameOrder(const std::vector<GameStandInTraceRecord>& trace)
{
    std::vector<std::string> order;
    for (const GameStandInTraceRecord& record : trace) {
        if (record.command == 6) continue;
        if (record.command != 29) {
            order.push_back(std::to_string(record.command));
            continue;
        }
        const bool gamePacket = record.payloadWords == 4;
        const bool modViewport = record.payloadWords == 6 && record.payload[0] == 0;
        if (!gamePacket && !modViewport) continue;
        const int32_t* v = record.viewport;
        order.push_back("29 viewport " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
            std::to_string(v[2]) + " " + std::to_string(v[3]));
    }
    return order;
}

class ModInWorldChannel : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ProcessIsFresh()) << "each test needs a process of its own: run it alone (ctest does)";
    }
    World world;
};
INSTANTIATE_TEST_SUITE_P(Modes, ModInWorldChannel, ::testing::Values(true, false), ModeName);

TEST_P(ModInWorldChannel, EveryPacket29IsTheModsWhereTheGamesOwnStood)
{
    ASSERT_TRUE(world.Load(LV_GAME_STANDIN, false));
    const Session bare = RunSession(world.game, GetParam());
    EXPECT_EQ(bare.senderRuns, kSessionCalls.size());
    EXPECT_EQ(bare.handlerRuns, kSessionCalls.size());

    ASSERT_TRUE(world.Load(LV_GAME_STANDIN));
    ASSERT_EQ(AmlStandInModCount(), 1);
    const Session modded = RunSession(world.game, GetParam());
    EXPECT_EQ(modded.senderRuns, 0u);
    EXPECT_EQ(modded.handlerRuns, 0u);
    for (const GameStandInTraceRecord& record : modded.trace) {
        if (record.command != 29) continue;
        ASSERT_EQ(record.payloadWords, 6u) << "a packet 29 not in the mod's form";
    }
    ExpectViewportPackets(modded.trace, kSessionCalls);
    EXPECT_EQ(GameOrder(modded.trace), GameOrder(bare.trace));
}

// --- a game without GetDayNightBalance -------------------------------------------------------

// Distinct values, so that a program can be told by the u_settings it was given: vignette.glsl
// gets (Vignette/Power, Vignette/Aspect), bloom.glsl (Bloom/Power, Bloom/Chroma).
constexpr float kVignettePower = 0.125f, kVignetteAspect = 0.375f;
constexpr float kBloomPower = 0.625f, kBloomChroma = 0.875f;
constexpr char kEffectsIni[] = "[Bloom]\nEnable=1\nPower=0.625\nChroma=0.875\n"
                               "[Vignette]\nEnable=1\nPower=0.125\nAspect=0.375\n";

struct Select {
    GLint program;
    float settings[2]; // u_settings as the program last drew with it; NaN when it has none
};

std::mutex selectsMutex;
std::vector<Select> selects;
void* modShaderSelect = nullptr;

// Chained after the mod's select hook, on the render thread.
void RecordSelect(void* handleAddress)
{
    reinterpret_cast<void (*)(void*)>(modShaderSelect)(handleAddress);
    Select select{0, {NAN, NAN}};
    glGetIntegerv(GL_CURRENT_PROGRAM, &select.program);
    const GLint location = glGetUniformLocation(static_cast<GLuint>(select.program), "u_settings");
    GLfloat values[4] = {};
    if (location != -1) {
        glGetUniformfv(static_cast<GLuint>(select.program), location, values);
        select.settings[0] = values[0];
        select.settings[1] = values[1];
    }
    const std::lock_guard<std::mutex> lock(selectsMutex);
    selects.push_back(select);
}

bool Given(const Select& select, float first, float second)
{
    return select.settings[0] == first && select.settings[1] == second;
}

std::string GameName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Missing" : "Normal"; }

class ModInWorldMissingSymbol : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ProcessIsFresh()) << "each test needs a process of its own: run it alone (ctest does)";
        test::WriteFile(world.ConfigPath(), kEffectsIni);
    }
    World world;
};
INSTANTIATE_TEST_SUITE_P(Games, ModInWorldMissingSymbol, ::testing::Values(true, false), GameName);

TEST_P(ModInWorldMissingSymbol, OnlyBloomIsLeftOut)
{
    const bool missing = GetParam();
    ASSERT_TRUE(world.Load(missing ? LV_GAME_STANDIN_MISSING : LV_GAME_STANDIN));
    const std::string logText = world.LogText();
    EXPECT_EQ(
        Contains(logText, testlog::Line(logtext::HostSymbolNotFound, "_Z18GetDayNightBalancev")), missing)
        << logText;
    EXPECT_EQ(Contains(logText, testlog::Start(logtext::HostSymbolNotFound)), missing) << logText;

    const game_test::WordSwap chain(
        world.game.ImageBase(), game_test::kShaderSelectPointer, reinterpret_cast<void*>(&RecordSelect));
    modShaderSelect = chain.old();
    const GameStandInOptions options{48, 32, true, true};
    ASSERT_TRUE(world.game.Start(&options));
    // Uniforms are read at the next select of their program, so the first frame tells nothing.
    world.game.RunFrames(1);
    world.game.ClearTrace();
    {
        const std::lock_guard<std::mutex> lock(selectsMutex);
        selects.clear();
    }
    constexpr int kFrames = 3;
    world.game.RunFrames(kFrames);
    EXPECT_EQ(world.game.FrameCount(), static_cast<uint32_t>(kFrames + 1));
    ExpectViewportPackets(world.game.Trace(), std::vector<ViewportCall>(kFrames, ViewportCall{0, 0, 48, 32}));
    EXPECT_EQ(world.game.ViewportSenderRuns(), 0u);
    world.game.Shutdown();

    const std::lock_guard<std::mutex> lock(selectsMutex);
    int vignette = 0, bloom = 0, others = 0;
    for (const Select& select : selects) {
        if (Given(select, kVignettePower, kVignetteAspect)) {
            ++vignette;
        } else {
            ++others;
            bloom += Given(select, kBloomPower, kBloomChroma) ? 1 : 0;
        }
    }
    EXPECT_EQ(vignette, kFrames);
    if (missing) {
        EXPECT_EQ(others, 0) << "a program other than the vignette's was used";
    } else {
        EXPECT_EQ(bloom, kFrames);
        EXPECT_GT(others, bloom) << "bloom draws with more programs than bloom.glsl";
    }
}

} // namespace
