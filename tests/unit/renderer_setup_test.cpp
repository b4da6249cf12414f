/*
 * Checks which symbols SetUpRenderer looks up and which hooks it places, both in exact order.
 * Before each test the fake loader is cleared, each symbol gets an address of its own and pGame
 * gets a made-up base. The test then calls SetUpRenderer and compares what the loader recorded
 * with a complete expected list. The host table that the set-up fills outlives a test, so TearDown
 * puts the recording functions back into it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_aml.h"
#include "host/hook_table.h"
#include "host/host_layout.h"
#include "host/render_channel.h"
#include "host_lookups.h"
#include "modframe/modinfo.h"
#include "recording_host.h"
#include "renderer/command_hooks.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/texture_filtering.h"
#include "settings/effect_settings.h"
#include "wiring/setup.h"

namespace {

// The renderer's lookups at set-up in their order; the last two are its hooked functions.
constexpr const auto& kRendererSymbols = lookups::kRenderer;
constexpr int kSymbolCount = lookups::kRendererAtSetUp;
// Both numbers index kRendererSymbols and symbolTargets alike, so one number gives a hooked
// function's name and the address it was given.
constexpr int kSetAltRenderTarget = 14;
constexpr int kRQInit = 15;

// Distinct stand-in addresses, never called or read.
uint32_t symbolTargets[kSymbolCount];
// A stand-in base of the host library: the fake loader patches nothing there.
constexpr uintptr_t kBase = 0x40000000;

template <typename T> void* Address(T function) { return reinterpret_cast<void*>(function); }
// Hooks on host code that is not looked up by name are placed by offset from the base: 0x1CC760
// becomes 0x401CC760.
void* AtOffset(uint32_t offset) { return reinterpret_cast<void*>(kBase + offset); }

struct ExpectedHook {
    const char* op;
    void* target;
    void* replacement;
};

class RendererSetUp : public testing::Test {
protected:
    void SetUp() override
    {
        fake_aml::Reset(false);
        fake_aml::ClearSymbols();
        // Each name gets the address of its own array element, so two hooks with swapped targets
        // would not compare equal.
        for (int i = 0; i < kSymbolCount; ++i) fake_aml::SetSymbol(kRendererSymbols[i], &symbolTargets[i]);
        // The offset hooks are expected relative to this base, so it is set before any test calls
        // SetUpRenderer.
        pGame = kBase;
    }
    void TearDown() override
    {
        pGame = 0;
        fake_aml::ClearSymbols();
        // Back to recording stand-ins for what SetUpRenderer pointed at the stand-in addresses.
        rechost::Install();
    }
    static void ExpectHooks(const std::vector<ExpectedHook>& expected)
    {
        const std::vector<fake_aml::Hook>& hooks = fake_aml::Hooks();
        // A different count ends the helper here, before the loop could index past the shorter
        // list.
        ASSERT_EQ(hooks.size(), expected.size());
        for (size_t i = 0; i < hooks.size(); ++i) {
            EXPECT_EQ(hooks[i].op, expected[i].op) << i;
            EXPECT_EQ(hooks[i].target, expected[i].target) << i;
            EXPECT_EQ(hooks[i].replacement, expected[i].replacement) << i;
        }
    }
};

TEST_F(RendererSetUp, InstallsHooksThreeToNineInOrder)
{
    SetUpRenderer(true);
    ExpectHooks({{"HookFunction", &symbolTargets[kSetAltRenderTarget], Address(OnSetAltRenderTarget)},
        {"HookFunction", &symbolTargets[kRQInit], Address(OnRenderInit)},
        {"HookCallSite", AtOffset(0x1CC760), Address(OnShaderCompileFailed)},
        {"HookCallSite", AtOffset(0x1BC5DA), Address(ComposeFrame)},
        {"HookPointer", AtOffset(0x67632C), Address(OnShaderSelected)},
        {"HookFunction", AtOffset(0x195C30), Address(OnTextureSetup)},
        {"HookPointer", AtOffset(0x66F758), Address(ReattachDepthHook)}});
    // The fake gives back a function hook's target as its old code.
    EXPECT_EQ(Address(Hooks.oldSetAltRenderTarget), &symbolTargets[kSetAltRenderTarget]);
    EXPECT_EQ(Address(Hooks.oldRQInit), &symbolTargets[kRQInit]);
    EXPECT_EQ(Address(Hooks.oldTextureSetup), AtOffset(0x195C30));
}

TEST_F(RendererSetUp, ResolvesItsSymbolsInOrderAndEachHookedFunctionLast)
{
    SetUpRenderer(true);
    // Comparing the whole list also catches a lookup that is missing, repeated or extra.
    EXPECT_EQ(
        fake_aml::Lookups(), std::vector<std::string>(kRendererSymbols, kRendererSymbols + kSymbolCount));
}

TEST_F(RendererSetUp, AHookedFunctionTheHostLacksIsLeftOutAndTheRestArePlaced)
{
    // A null address makes this one name unknown to the loader; the other six hooks must still
    // come in the same order.
    fake_aml::SetSymbol(kRendererSymbols[kSetAltRenderTarget], nullptr);
    SetUpRenderer(true);
    ExpectHooks({{"HookFunction", &symbolTargets[kRQInit], Address(OnRenderInit)},
        {"HookCallSite", AtOffset(0x1CC760), Address(OnShaderCompileFailed)},
        {"HookCallSite", AtOffset(0x1BC5DA), Address(ComposeFrame)},
        {"HookPointer", AtOffset(0x67632C), Address(OnShaderSelected)},
        {"HookFunction", AtOffset(0x195C30), Address(OnTextureSetup)},
        {"HookPointer", AtOffset(0x66F758), Address(ReattachDepthHook)}});
}

} // namespace
