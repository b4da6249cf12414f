// The mod's start-up in the desktop world, seen through the loader stand-in's events: which host
// symbols it looks up and which hooks it places, in which order, on the game it was made for, on
// another build of it, and under a loader that lacks one of its interfaces.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "game_standin_support.h"
#include "host/host_symbol_table.h"
#include "host_lookups.h"
#include "log_lines.h"
#include "mod_in_world_support.h"

namespace {

using namespace world_test;

// A lookup ("FindSymbol name") or a hook ("HookFunction target -> replacement"), as text, so that a
// difference shows as a readable list.
struct Step {
    int kind;
    std::string target; // the symbol looked up or hooked, or a fixed offset in hex
    std::string replacement;
};

std::vector<Step> Lookups(const std::vector<const char*>& names)
{
    std::vector<Step> steps;
    for (const char* name : names) steps.push_back({AmlStandInFindSymbol, name, ""});
    return steps;
}

void Append(std::vector<Step>& steps, const std::vector<Step>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
}

std::string OffsetText(uint32_t offset)
{
    char text[16];
    snprintf(text, sizeof text, "0x%X", offset);
    return text;
}

const char* KindText(int kind)
{
    switch (kind) {
    case AmlStandInFindSymbol:
        return "FindSymbol";
    case AmlStandInHookFunction:
        return "HookFunction";
    case AmlStandInHookPointer:
        return "HookPointer";
    case AmlStandInHookCallSite:
        return "HookCallSite";
    default:
        return "SaveStore";
    }
}

std::string StepText(const Step& step)
{
    std::string text = std::string(KindText(step.kind)) + " " + step.target;
    return step.replacement.empty() ? text : text + " -> " + step.replacement;
}

const uint32_t kFixedOffsets[] = {game_test::kShaderFailureCallSite, game_test::kFrameShaderCallSite,
    game_test::kShaderSelectPointer, game_test::kTextureSetUpFunction, game_test::kShadowPassPointer};

// Names a hook's target: the hookable function it is, or its fixed offset from the image base.
std::string TargetText(const GameControl& game, const void* target, const std::vector<Step>& expected)
{
    for (const Step& step : expected) {
        if (step.kind != AmlStandInFindSymbol && step.target.rfind("0x", 0) != 0 &&
            game.Symbol(step.target.c_str()) == target)
            return step.target;
    }
    for (const uint32_t offset : kFixedOffsets) {
        if (reinterpret_cast<uintptr_t>(target) == game.ImageBase() + offset) return OffsetText(offset);
    }
    char text[32];
    snprintf(text, sizeof text, "%p", target);
    return text;
}

// The lookups and hooks of the events, as steps; saves are left out.
std::vector<std::string> ActualSteps(const GameControl& game, const std::vector<Step>& expected)
{
    const ModFunctions functions;
    std::vector<std::string> steps;
    for (const Event& event : Events()) {
        if (event.kind == AmlStandInFindSymbol) steps.push_back(StepText({event.kind, event.name, ""}));
        if (IsHook(event)) {
            steps.push_back(StepText({event.kind, TargetText(game, event.address, expected),
                functions.NameOf(event.replacement)}));
        }
    }
    return steps;
}

std::vector<std::string> Texts(const std::vector<Step>& steps)
{
    std::vector<std::string> texts;
    for (const Step& step : steps) texts.push_back(StepText(step));
    return texts;
}

// What the mod asks of the loader while it starts, with Misc/SpeedFX as given.
std::vector<Step> ExpectedStart(bool speedFX)
{
    using lookups::Table;
    const LookupTable channel = Table(lookups::kChannel), renderer = Table(lookups::kRenderer);
    const LookupTable speedBlur = Table(lookups::kSpeedBlur), menu = Table(lookups::kMenu);
    // The last of the channel's: the host-build check compares the frame's call site with this
    // function's address.
    std::vector<Step> steps = Lookups(channel.All());
    Append(steps,
        {{AmlStandInHookFunction, "_Z27RQ_Command_rqTargetViewportRPc", "DispatchRenderCommand"},
            {AmlStandInHookFunction, "_ZN14RQRenderTarget8ViewportEiijj", "OnRenderTargetViewport"}});

    const size_t rqInit = lookups::kRendererAtSetUp - 1;
    Append(steps, Lookups(renderer.Slice(0, rqInit)));
    Append(steps, {{AmlStandInHookFunction, "_Z22emu_SetAltRenderTargetii", "OnSetAltRenderTarget"}});
    Append(steps, Lookups(renderer.Slice(rqInit, lookups::kRendererAtSetUp)));
    Append(steps,
        {{AmlStandInHookFunction, "_Z17RQ_Command_rqInitRPc", "OnRenderInit"},
            {AmlStandInHookCallSite, OffsetText(game_test::kShaderFailureCallSite), "OnShaderCompileFailed"},
            {AmlStandInHookCallSite, OffsetText(game_test::kFrameShaderCallSite), "ComposeFrame"},
            {AmlStandInHookPointer, OffsetText(game_test::kShaderSelectPointer), "OnShaderSelected"},
            {AmlStandInHookFunction, OffsetText(game_test::kTextureSetUpFunction), "OnTextureSetup"},
            {AmlStandInHookPointer, OffsetText(game_test::kShadowPassPointer), "ReattachDepthHook"}});

    Append(steps, Lookups(speedBlur.Slice(0, lookups::kSpeedBlurAlways)));
    if (speedFX) {
        // Extra: the speed blur finds the variables that it reads in every frame once, here, and
        // then its own record of what the renderer's set-up looked up too.
        Append(steps, Lookups(speedBlur.Slice(lookups::kSpeedBlurAlways, speedBlur.count)));
        Append(steps, {{AmlStandInHookFunction, "_Z24emu_FlushAltRenderTargetv", "OnFlushAltRenderTarget"}});
    }

    Append(steps, Lookups(menu.All()));
    Append(steps, {{AmlStandInHookFunction, "_Z13Render2dStuffv", "MenuRender2dStuff"}});
    return steps;
}

// Frames run, and every packet 29 in them is the game's own viewport command: four words, from its
// own sender, run by its own handler.
void ExpectTheGameRunsWithItsOwnViewports(const GameControl& game)
{
    constexpr int kFrames = 4;
    const GameStandInOptions options{48, 32, true, true};
    ASSERT_TRUE(game.Start(&options));
    game.RunFrames(kFrames);
    EXPECT_EQ(game.FrameCount(), static_cast<uint32_t>(kFrames));
    EXPECT_NE(game.LastFrame(nullptr, nullptr), nullptr);
    int viewports = 0;
    for (const GameStandInTraceRecord& record : game.Trace()) {
        if (record.command != 29) continue;
        ++viewports;
        EXPECT_EQ(record.payloadWords, 4u);
    }
    EXPECT_EQ(viewports, kFrames);
    EXPECT_EQ(game.ViewportSenderRuns(), static_cast<uint32_t>(kFrames));
    EXPECT_EQ(game.ViewportHandlerRuns(), static_cast<uint32_t>(kFrames));
    game.Shutdown();
}

std::string SpeedFXName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "SpeedFXOn" : "SpeedFXOff";
}

class ModInWorldStart : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ProcessIsFresh()) << "each test needs a process of its own: run it alone (ctest does)";
        if (GetParam()) test::WriteFile(world.ConfigPath(), "[Misc]\nSpeedFX=1\n");
    }
    World world;
};
INSTANTIATE_TEST_SUITE_P(Settings, ModInWorldStart, ::testing::Values(false, true), SpeedFXName);

TEST_P(ModInWorldStart, ChannelHooksComeFirstAndLookupsFollowTheTables)
{
    ASSERT_TRUE(world.Load(LV_GAME_STANDIN));
    const std::vector<Step> expected = ExpectedStart(GetParam());
    EXPECT_EQ(ActualSteps(world.game, expected), Texts(expected));
    for (const Event& event : Events()) {
        if (event.kind != AmlStandInFindSymbol) continue;
        EXPECT_NE(event.address, nullptr) << event.name;
    }
    EXPECT_TRUE(test::Diagnostics().empty()) << ::testing::PrintToString(test::Diagnostics());
    EXPECT_FALSE(Contains(world.LogText(), "[ERROR]")) << world.LogText();
}

// The mod's own table against what the game stand-in exports: a row the stand-in lacks fails here.
TEST(ModInWorldSymbols, TheGameStandInExportsEveryNameOfTheModsHostSymbolTable)
{
    const std::set<std::string> exported = game_test::DynamicSymbols(LV_NM, LV_GAME_STANDIN);
    for (const HostSymbolRow& row : kHostSymbols) EXPECT_EQ(exported.count(row.name), 1u) << row.name;
}

// --- another build of the game ---------------------------------------------------------------

class ModInWorldOtherBuild : public ModInWorldStart { };
INSTANTIATE_TEST_SUITE_P(Settings, ModInWorldOtherBuild, ::testing::Values(false, true), SpeedFXName);

TEST_P(ModInWorldOtherBuild, LeavesTheFixedOffsetsAloneAndTheGameRuns)
{
    ASSERT_TRUE(world.Load(LV_GAME_STANDIN_OTHERBUILD));
    const std::string logText = world.LogText();
    EXPECT_TRUE(Contains(logText, testlog::Start(logtext::OtherHostBuild))) << logText;
    // The first check that tells the builds apart: this build's frame calls another function.
    EXPECT_TRUE(Contains(logText, "0x1BC5DA")) << logText;

    // The speed blur reads this build's records too: when on, it is left out and says so.
    EXPECT_EQ(Contains(logText, testlog::Line(logtext::SpeedBlurOtherBuild)), GetParam()) << logText;

    // Only the menu's hook by name.
    const std::vector<Step> expected = {{AmlStandInHookFunction, "_Z13Render2dStuffv", "MenuRender2dStuff"}};
    std::vector<std::string> hooks;
    for (const std::string& step : ActualSteps(world.game, expected)) {
        if (step.rfind("FindSymbol", 0) != 0) hooks.push_back(step);
    }
    EXPECT_EQ(hooks, Texts(expected));
    ExpectTheGameRunsWithItsOwnViewports(world.game);
}

// --- a loader without one of its interfaces --------------------------------------------------

class ModInWorldLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ProcessIsFresh()) << "each test needs a process of its own: run it alone (ctest does)";
    }

    World world;
};

TEST_F(ModInWorldLoader, WithoutTheConfigInterfaceTheModSaysSoAndEffectsStayOff)
{
    AmlStandInSetMissingInterface("AMLConfig");
    ASSERT_TRUE(world.Load(LV_GAME_STANDIN));
    ASSERT_EQ(AmlStandInModCount(), 1);
    const std::string logText = world.LogText();
    EXPECT_TRUE(Contains(logText, testlog::Line(logtext::NoConfigInterface))) << logText;

    // Only the channel is hooked: no setting can be bound, so no effect, speed blur or menu.
    const std::vector<Event> events = Events();
    std::vector<const void*> hooked;
    for (const Event& event : events) {
        if (IsHook(event)) hooked.push_back(event.address);
    }
    const std::vector<const void*> channel = {world.game.Symbol("_Z27RQ_Command_rqTargetViewportRPc"),
        world.game.Symbol("_ZN14RQRenderTarget8ViewportEiijj")};
    EXPECT_EQ(hooked, channel);
    EXPECT_EQ(CountOf(events, AmlStandInSaveStore), 0);
    EXPECT_FALSE(std::filesystem::exists(world.ConfigPath()));

    constexpr int kFrames = 3;
    const GameStandInOptions options{48, 32, true, true};
    ASSERT_TRUE(world.game.Start(&options));
    world.game.RunFrames(kFrames);
    EXPECT_EQ(world.game.FrameCount(), static_cast<uint32_t>(kFrames));
    // The channel still answers the game's viewport calls; no other packet of the mod is queued.
    std::vector<ViewportCall> calls(kFrames, ViewportCall{0, 0, 48, 32});
    const std::vector<GameStandInTraceRecord> trace = world.game.Trace();
    ExpectViewportPackets(trace, calls);
    int packets = 0;
    for (const GameStandInTraceRecord& record : trace) packets += record.command == 29 ? 1 : 0;
    EXPECT_EQ(packets, kFrames);
    world.game.Shutdown();
}

TEST_F(ModInWorldLoader, WithoutTheLoaderInterfaceTheModDoesNothing)
{
    AmlStandInSetMissingInterface("AMLInterface");
    ASSERT_TRUE(world.Load(LV_GAME_STANDIN));
    ASSERT_EQ(AmlStandInModCount(), 1); // OnModLoad was called and returned
    EXPECT_TRUE(Events().empty());
    // Without the loader interface there is no log folder, so no log anywhere.
    EXPECT_TRUE(std::filesystem::is_empty(world.log));
    EXPECT_FALSE(std::filesystem::exists(world.folder / kLogName));
    ExpectTheGameRunsWithItsOwnViewports(world.game);
}

} // namespace
