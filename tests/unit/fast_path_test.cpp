// The fast path: what the compositor queues on it, when it falls back to the path as designed,
// and its render-thread handlers against the recording GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/hook_table.h"
#include "host/render_channel.h"
#include "log_lines.h"
#include "recording_gl.h"
#include "recording_host.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_path.h"
#include "renderer/passes.h"
#include "renderer/per_pixel.h"
#include "renderer/render_thread/dispatch.h"
#include "renderer/render_thread/fast_targets.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/program_checks.h"
#include "renderer/render_thread/render_commands.h"
#include "settings/effect_settings.h"
#include "unit/renderer_support.h"

namespace {

using rechost::Event;
using rechost::Packet;
using rechost::Sequence;

constexpr int32_t kQuarterWidth = 320, kQuarterHeight = 180;
CustomShaderHandle bloomLayer = nullptr; // bloom's first step, each test's

class FastPathTest : public renderertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        renderertest::MakeAllPrograms();
        combined = rechost::MakeProgram(111);
        inPlace = rechost::MakeProgram(112);
        for (PixelEffectSet effects = 0; effects < kPixelEffectSets; ++effects) {
            SetPixelProgram(effects, false, combined);
            SetPixelProgram(effects, true, inPlace);
        }
        bloomLayer = rechost::MakeProgram(113);
        SetBloomLayerProgram(bloomLayer);
        FastTargetsSize.store(0);
        FastPathFailed.store(false);
        MiscFastPath->nValue = 1;
    }
    void TearDown() override
    {
        for (PixelEffectSet effects = 0; effects < kPixelEffectSets; ++effects) {
            SetPixelProgram(effects, false, nullptr);
            SetPixelProgram(effects, true, nullptr);
        }
        SetBloomLayerProgram(nullptr);
        FastTargetsSize.store(0);
        FastPathFailed.store(false);
        FramebufferFetch.store(false);
        RendererTest::TearDown();
    }
    static void TargetsMade() { FastTargetsSize.store(PackedSize(1280, 720)); }
    static void SwitchOn(std::initializer_list<ConfigEntry*> switches)
    {
        for (ConfigEntry* entry : switches) entry->nValue = 1;
    }
    static void SwitchAllOn()
    {
        SwitchOn({FxaaEnable, DofEnable, BloomEnable, ColorCorrectionEnable, VignetteEnable, EmbossEnable,
            MiscTrails});
    }
    // A frame with each case's switches on, against what it expects.
    struct FrameCase {
        const char* name;
        std::vector<ConfigEntry*> on;
        std::vector<Event> expected;
    };
    void ExpectFrames(const std::vector<FrameCase>& cases)
    {
        for (const FrameCase& c : cases) {
            SCOPED_TRACE(c.name);
            for (ConfigEntry* entry : c.on) entry->nValue = 1;
            TargetsMade();
            rechost::Events().clear();
            ComposeFrame(hostArg);
            EXPECT_EQ(rechost::Events(), c.expected);
            for (ConfigEntry* entry : c.on) entry->nValue = 0;
        }
    }
    // The frame as designed: the same settings with the switch off.
    std::vector<Event> DesignedFrame()
    {
        MiscFastPath->nValue = 0;
        rechost::Events().clear();
        ComposeFrame(hostArg);
        MiscFastPath->nValue = 1;
        std::vector<Event> events = rechost::Events();
        rechost::Events().clear();
        return events;
    }

    void* const hostArg = reinterpret_cast<void*>(0x1234);
    CustomShaderHandle combined = nullptr;
    CustomShaderHandle inPlace = nullptr; // every set's program drawn in place
};

void Dispatch(RenderCommandType type, int32_t a0 = 0, int32_t a1 = 0);
std::vector<recgl::Call> Named(const char* name);

// One blur pass pair on a level of the chain: across into its spare, down back.
void BlurPair(
    Sequence& s, int level, CustomShaderHandle program, std::vector<float> across, std::vector<float> down)
{
    s.Add(Packet(DrawInto, SpareTarget(level), ChainTarget(level))).Uniform(program, 2, across).Quad();
    s.Add(Packet(DrawInto, ChainTarget(level), SpareTarget(level))).Uniform(program, 2, down).Quad();
}

// Bloom's layer at the defaults: `from` darkened and averaged down in one draw onto the quarter,
// blurred there in one pair of the two passes' whole width.
void BloomLayer(Sequence& s, FastTarget from)
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    const float radius = std::sqrt(2.0f);
    const ChainBlur bloom = PlanChainBlur(radius / 200, radius / 200);
    ASSERT_EQ(bloom.level, 2);
    s.Add(rechost::Call("GetDayNightBalance")).Add(Packet(DrawInto, BlurTarget, from));
    s.Set(bloomLayer).Uniform(bloomLayer, 3, {0.6f, 1.0f}).Uniform(bloomLayer, 0, {1280.0f, 720.0f}).Quad();
    s.Set(p.bloomBlur);
    BlurPair(s, 2, p.bloomBlur, {1.0f / 320, 0.0f, radius * bloom.share},
        {0.0f, 1.0f / 180, radius * bloom.share});
}

TEST_F(FastPathTest, WithEveryEffectOnTheFrameTakesOneCopyInAndTheTrailsCopyOut)
{
    SwitchAllOn();
    TargetsMade();
    ComposeFrame(hostArg);

    const EffectProgramHandles& p = EffectPrograms.handles;
    Sequence s;
    s.Set(hostArg).Add(Packet(StartFastFrame)).Add(Packet(BindTarget, FullTargetA)).Copy();
    // FXAA from A into B.
    s.Add(Packet(DrawInto, FullTargetB, FullTargetA)).Set(p.fxaa);
    s.Uniform(p.fxaa, 1, {1.0f / 1280, 1.0f / 720, 0.0f})
        .Uniform(p.fxaa, 3, {8.0f, 0.125f, 0.0078125f})
        .Quad();
    // Depth of field: B halved three times, to where a pass spans a texel, blurred there by steps
    // of a share of a texel, scaled up to the quarter, drawn into A.
    const ChainBlur dof = PlanChainBlur(0.0115f, 0.0115f * std::sqrt(2.0f));
    ASSERT_EQ(dof.level, 3);
    s.Add(Packet(ScaleTarget, FullTargetB, ChainTarget(1)))
        .Add(Packet(ScaleTarget, ChainTarget(1), ChainTarget(2)))
        .Add(Packet(ScaleTarget, ChainTarget(2), ChainTarget(3)));
    s.Set(p.dofBlur);
    for (int pass = 0; pass < 2; ++pass)
        BlurPair(s, 3, p.dofBlur, {dof.share / 160, 0.0f}, {0.0f, dof.share / 90});
    s.Add(Packet(ScaleTarget, ChainTarget(3), BlurTarget));
    s.Add(Packet(DrawInto, FullTargetA, FullTargetB)).Unit(33994).Add(Packet(BindTarget, BlurTarget));
    s.Unit(33995).Bind(65453).Unit(33984).Set(p.dof).Uniform(p.dof, 3, {0.3f, 0.05f, 1.0f}).Quad();
    // Bloom: A darkened into B, its layer left on the quarter for the per-pixel draw to add to A.
    BloomLayer(s, FullTargetA);
    // Bloom's add and the per-pixel effects from A into the host's framebuffer, reading the layer
    // on unit 10; then kept for the next frame. Each effect's uniforms one after another in the
    // host's slots: bloom's two, colour correction's four (which no longer fit the first slot) and
    // its hue, vignette's two, emboss's size and settings, trails' intensity in the first slot's
    // last place.
    s.Add(Packet(DrawInto, HostTarget, FullTargetA)).Unit(33994).Add(Packet(BindTarget, BlurTarget));
    s.Unit(33996).Bind(65452).Unit(33984).Set(combined);
    s.Uniform(combined, 0, {1.0f, 1.0f, 0.0f, 0.3f}).Uniform(combined, 1, {0.0f, 1.0f, 1.0f, 1.0f});
    s.Uniform(combined, 2, {0.5f, 1.0f, 1280.0f, 720.0f})
        .Uniform(combined, 3, {0.15f, 1.0f, 90.0f, 0.0f})
        .Quad();
    s.Bind(65452).Copy().Clear();
    EXPECT_EQ(rechost::Events(), s.events);
}

TEST_F(FastPathTest, TheLastEffectDrawsIntoTheHostsFramebufferWithOneProgram)
{
    struct Case {
        const char* name;
        std::vector<ConfigEntry*> on;
        std::vector<Event> last; // from the last stage's DrawInto to the end
    };
    const EffectProgramHandles& p = EffectPrograms.handles;
    ColorCorrectionHue->nValue = 51;
    ColorCorrectionBrightness->fValue = 0.25f;
    const auto intoHost = [] { return Sequence().Add(Packet(DrawInto, HostTarget, FullTargetA)); };
    const auto prevOnUnit12 = [](Sequence s) { return s.Unit(33996).Bind(65452).Unit(33984); };
    // Two or more of the per-pixel effects: the program assembled for them, their uniforms packed
    // one after another into the host's slots.
    const auto combinedWith = [&](Sequence s, std::vector<std::vector<float>> slots) {
        s.Set(combined);
        for (size_t slot = 0; slot < slots.size(); ++slot)
            s.Uniform(combined, static_cast<int>(slot), slots[slot]);
        return s.Quad();
    };
    const Case cases[] = {
        {"fxaa", {FxaaEnable},
            intoHost()
                .Set(p.fxaa)
                .Uniform(p.fxaa, 1, {1.0f / 1280, 1.0f / 720, 0.0f})
                .Uniform(p.fxaa, 3, {8.0f, 0.125f, 0.0078125f})
                .Quad()
                .Clear()},
        {"colour correction alone: its own program", {ColorCorrectionEnable},
            intoHost()
                .Set(p.colorCorrection)
                .Uniform(p.colorCorrection, 3, {0.25f, 1.0f, 1.0f, 1.0f})
                .Uniform(p.colorCorrection, 4, {51.0f / 255.0f})
                .Quad()
                .Clear()},
        {"vignette alone", {VignetteEnable},
            intoHost().Set(p.vignette).Uniform(p.vignette, 3, {0.5f, 1.0f}).Quad().Clear()},
        {"emboss alone", {EmbossEnable},
            intoHost()
                .Set(p.emboss)
                .Uniform(p.emboss, 0, {1280.0f, 720.0f})
                .Uniform(p.emboss, 3, {0.15f, 1.0f, 90.0f})
                .Quad()
                .Clear()},
        {"trails alone", {MiscTrails},
            prevOnUnit12(intoHost())
                .Set(p.trails)
                .Uniform(p.trails, 3, {0.3f})
                .Quad()
                .Bind(65452)
                .Copy()
                .Clear()},
        {"vignette and trails", {VignetteEnable, MiscTrails},
            combinedWith(prevOnUnit12(intoHost()), {{0.5f, 1.0f, 0.3f, 0.0f}}).Bind(65452).Copy().Clear()},
        {"emboss and vignette", {EmbossEnable, VignetteEnable},
            combinedWith(intoHost(), {{0.5f, 1.0f, 1280.0f, 720.0f}, {0.15f, 1.0f, 90.0f, 0.0f}}).Clear()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (ConfigEntry* entry : c.on) entry->nValue = 1;
        TargetsMade();
        rechost::Events().clear();
        ComposeFrame(hostArg);
        std::vector<Event> expected = Sequence()
                                          .Set(hostArg)
                                          .Add(Packet(StartFastFrame))
                                          .Add(Packet(BindTarget, FullTargetA))
                                          .Copy()
                                          .events;
        expected.insert(expected.end(), c.last.begin(), c.last.end());
        EXPECT_EQ(rechost::Events(), expected);
        for (ConfigEntry* entry : c.on) entry->nValue = 0;
    }
}

TEST_F(FastPathTest, UntilItsTargetsExistAtTheScreenSizeTheFrameRunsAsDesigned)
{
    SwitchAllOn();
    // Recorded before the loop, with the fast path off, so both rounds are measured against the
    // same frame.
    const std::vector<Event> designed = DesignedFrame();
    // 0 is the state before the first StartFastFrame has run; 640 x 360 is what remains just after
    // the screen has grown to 1280 x 720. Targets of the wrong size must not be drawn into.
    for (const uint32_t made : {0u, PackedSize(640, 360)}) {
        SCOPED_TRACE(made);
        FastTargetsSize.store(made);
        rechost::Events().clear();
        ComposeFrame(hostArg);
        std::vector<Event> expected = designed;
        // The start command goes second, after the host's own call. It must be queued even though
        // this frame cannot use the targets, because it is what makes the render thread create
        // them for a later frame.
        expected.insert(expected.begin() + 1, Packet(StartFastFrame));
        EXPECT_EQ(rechost::Events(), expected);
    }
}

TEST_F(FastPathTest, AfterAFailureTheFrameRunsExactlyAsDesigned)
{
    SwitchAllOn();
    const std::vector<Event> designed = DesignedFrame();
    // The size matches the screen, so only the failure flag can be what turns the fast path away.
    TargetsMade();
    FastPathFailed.store(true);
    ComposeFrame(hostArg);
    // Unlike the frame that waits for its targets, this one has no StartFastFrame: after a failure
    // nothing is asked of the render thread again.
    EXPECT_EQ(rechost::Events(), designed);
}

// Where the context can read the framebuffer a draw draws into, the last per-pixel draw, of
// effects that read nothing but their own pixel, is drawn in place over the host's framebuffer:
// alone it needs no copy of the frame, after another stage that stage draws into the host's
// framebuffer. An effect that reads around its pixel keeps the draw from a texture, as does a
// context without the extension.
TEST_F(FastPathTest, WithFramebufferFetchTheLastPerPixelDrawIsInPlace)
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    const auto copied = [](Sequence s) {
        return s.Add(Packet(StartFastFrame)).Add(Packet(BindTarget, FullTargetA)).Copy();
    };
    struct Case {
        const char* name;
        bool fetch;
        std::vector<ConfigEntry*> on;
        std::vector<Event> expected;
    };
    const Case cases[] = {
        {"vignette alone, in place", true, {VignetteEnable},
            Sequence()
                .Set(hostArg)
                .Add(Packet(StartFastFrame))
                .Add(Packet(DrawInto, HostTarget, HostTarget))
                .Set(inPlace)
                .Uniform(inPlace, 0, {0.5f, 1.0f, 0.0f, 0.0f})
                .Quad()
                .Clear()
                .events},
        {"colour correction and trails, in place", true, {ColorCorrectionEnable, MiscTrails},
            Sequence()
                .Set(hostArg)
                .Add(Packet(StartFastFrame))
                .Add(Packet(DrawInto, HostTarget, HostTarget))
                .Unit(33996)
                .Bind(65452)
                .Unit(33984)
                .Set(inPlace)
                .Uniform(inPlace, 0, {0.0f, 1.0f, 1.0f, 1.0f})
                .Uniform(inPlace, 1, {0.0f, 0.3f, 0.0f, 0.0f})
                .Quad()
                .Bind(65452)
                .Copy()
                .Clear()
                .events},
        {"vignette alone, no extension", false, {VignetteEnable},
            copied(Sequence().Set(hostArg))
                .Add(Packet(DrawInto, HostTarget, FullTargetA))
                .Set(p.vignette)
                .Uniform(p.vignette, 3, {0.5f, 1.0f})
                .Quad()
                .Clear()
                .events},
        {"emboss reads around its pixel", true, {EmbossEnable},
            copied(Sequence().Set(hostArg))
                .Add(Packet(DrawInto, HostTarget, FullTargetA))
                .Set(p.emboss)
                .Uniform(p.emboss, 0, {1280.0f, 720.0f})
                .Uniform(p.emboss, 3, {0.15f, 1.0f, 90.0f})
                .Quad()
                .Clear()
                .events},
        {"FXAA into the host's framebuffer, vignette over it in place", true, {FxaaEnable, VignetteEnable},
            copied(Sequence().Set(hostArg))
                .Add(Packet(DrawInto, HostTarget, FullTargetA))
                .Set(p.fxaa)
                .Uniform(p.fxaa, 1, {1.0f / 1280, 1.0f / 720, 0.0f})
                .Uniform(p.fxaa, 3, {8.0f, 0.125f, 0.0078125f})
                .Quad()
                .Add(Packet(DrawInto, HostTarget, HostTarget))
                .Set(inPlace)
                .Uniform(inPlace, 0, {0.5f, 1.0f, 0.0f, 0.0f})
                .Quad()
                .Clear()
                .events},
        {"FXAA and vignette, no extension", false, {FxaaEnable, VignetteEnable},
            copied(Sequence().Set(hostArg))
                .Add(Packet(DrawInto, FullTargetB, FullTargetA))
                .Set(p.fxaa)
                .Uniform(p.fxaa, 1, {1.0f / 1280, 1.0f / 720, 0.0f})
                .Uniform(p.fxaa, 3, {8.0f, 0.125f, 0.0078125f})
                .Quad()
                .Add(Packet(DrawInto, HostTarget, FullTargetB))
                .Set(p.vignette)
                .Uniform(p.vignette, 3, {0.5f, 1.0f})
                .Quad()
                .Clear()
                .events},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (ConfigEntry* entry : c.on) entry->nValue = 1;
        FramebufferFetch.store(c.fetch);
        TargetsMade();
        rechost::Events().clear();
        ComposeFrame(hostArg);
        EXPECT_EQ(rechost::Events(), c.expected);
        for (ConfigEntry* entry : c.on) entry->nValue = 0;
    }
}

// Bloom's layer is made from A and left on the quarter; its add is the first part of the
// per-pixel draw, which reads the layer on unit 10 and so does not draw in place. Shown alone
// (DebugBloom), the layer is drawn by bloom's own program, and the per-pixel draw after it may.
TEST_F(FastPathTest, BloomsAddIsAPartOfThePerPixelDraw)
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    Sequence layer;
    layer.Set(hostArg).Add(Packet(StartFastFrame)).Add(Packet(BindTarget, FullTargetA)).Copy();
    BloomLayer(layer, FullTargetA);
    const auto withLayer = [&](FastTarget to, FastTarget from) {
        return Sequence(layer)
            .Add(Packet(DrawInto, to, from))
            .Unit(33994)
            .Add(Packet(BindTarget, BlurTarget))
            .Unit(33984);
    };
    const std::vector<FrameCase> cases = {
        {"bloom alone: its own program", {BloomEnable},
            withLayer(HostTarget, FullTargetA)
                .Set(p.bloom)
                .Uniform(p.bloom, 3, {1.0f, 1.0f})
                .Quad()
                .Clear()
                .events},
        {"bloom and vignette: one draw, from A", {BloomEnable, VignetteEnable},
            withLayer(HostTarget, FullTargetA)
                .Set(combined)
                .Uniform(combined, 0, {1.0f, 1.0f, 0.5f, 1.0f})
                .Quad()
                .Clear()
                .events},
        {"the layer alone, then vignette in place", {BloomEnable, BloomDebug, VignetteEnable},
            withLayer(HostTarget, BlurTarget)
                .Set(p.bloom)
                .Uniform(p.bloom, 3, {1.0f, 1.0f})
                .Quad()
                .Add(Packet(DrawInto, HostTarget, HostTarget))
                .Set(inPlace)
                .Uniform(inPlace, 0, {0.5f, 1.0f, 0.0f, 0.0f})
                .Quad()
                .Clear()
                .events},
    };
    FramebufferFetch.store(true);
    ExpectFrames(cases);
}

// Without bloom, depth of field's blurred copy is kept beside the quarter and its composite is
// the first part of the per-pixel draw: its layer on unit 13 (unit 10 for its own program, drawn
// alone), the depth on unit 11. With bloom, it draws its own result (the every-effect frame).
TEST_F(FastPathTest, DepthOfFieldsCompositeIsAPartOfThePerPixelDrawWithoutBloom)
{
    const EffectProgramHandles& p = EffectPrograms.handles;
    const ChainBlur dof = PlanChainBlur(0.0115f, 0.0115f * std::sqrt(2.0f));
    Sequence layer;
    layer.Set(hostArg).Add(Packet(StartFastFrame)).Add(Packet(BindTarget, FullTargetA)).Copy();
    layer.Add(Packet(ScaleTarget, FullTargetA, ChainTarget(1)))
        .Add(Packet(ScaleTarget, ChainTarget(1), ChainTarget(2)))
        .Add(Packet(ScaleTarget, ChainTarget(2), ChainTarget(3)));
    layer.Set(p.dofBlur);
    for (int pass = 0; pass < 2; ++pass)
        BlurPair(layer, 3, p.dofBlur, {dof.share / 160, 0.0f}, {0.0f, dof.share / 90});
    layer.Add(Packet(ScaleTarget, ChainTarget(3), BlurTarget))
        .Add(Packet(ScaleTarget, BlurTarget, KeptLayerTarget));
    const auto withLayer = [&](int32_t unit) {
        return Sequence(layer)
            .Add(Packet(DrawInto, HostTarget, FullTargetA))
            .Unit(unit)
            .Add(Packet(BindTarget, KeptLayerTarget))
            .Unit(33995)
            .Bind(65453)
            .Unit(33984);
    };
    const std::vector<FrameCase> cases = {
        {"depth of field alone: its own program", {DofEnable},
            withLayer(33994).Set(p.dof).Uniform(p.dof, 3, {0.3f, 0.05f, 1.0f}).Quad().Clear().events},
        {"depth of field and vignette: one draw", {DofEnable, VignetteEnable},
            withLayer(33997)
                .Set(combined)
                .Uniform(combined, 0, {0.3f, 0.05f, 1.0f, 0.0f})
                .Uniform(combined, 1, {0.5f, 1.0f, 0.0f, 0.0f})
                .Quad()
                .Clear()
                .events},
    };
    FramebufferFetch.store(true);
    ExpectFrames(cases);
}

TEST_F(FastPathTest, WithEveryEffectOffOnlyTheHostsOwnCallIsMade)
{
    TargetsMade();
    ComposeFrame(hostArg);
    // Ready targets alone queue nothing. With no effect to draw, even StartFastFrame and the copy
    // in are left out.
    EXPECT_EQ(rechost::Events(), Sequence().Set(hostArg).events);
}

TEST_F(FastPathTest, AMissingProgramFileIsLoggedOnceAndTheFrameRunsAsDesigned)
{
    fake_aml::SetDataFolder(folder.c_str());  // holds no shaders/ folder
    SwitchOn({VignetteEnable, EmbossEnable}); // one alone draws with its own program
    SetPixelProgram(PixelEffectsOf(EffectsOfFrame()), false, nullptr);
    TargetsMade();
    const std::vector<Event> designed = DesignedFrame();
    for (int frame = 0; frame < 2; ++frame) {
        rechost::Events().clear();
        ComposeFrame(hostArg);
        EXPECT_EQ(rechost::Events(), designed);
    }
    fake_aml::SetDataFolder("./");
    const std::string log = LogText();
    EXPECT_NE(log.find(testlog::Line(logtext::Compiling, "combined.glsl")), std::string::npos) << log;
    const std::string line = testlog::Line(logtext::FastPathProgramMissing, "combined.glsl");
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    EXPECT_EQ(
        log.find("Compiling combined.glsl", log.find("Compiling combined.glsl") + 1), std::string::npos);
}

// Two or more per-pixel effects: the first frame of a new set assembles its program from the
// effects' files and has the render thread check it, and still runs as designed; the frames after
// draw with it once it compiled and linked. One that did not leaves the fast path out, logged once.
TEST_F(FastPathTest, AnAssembledProgramIsDrawnWithOnlyOnceTheRenderThreadFoundItLinked)
{
    fake_aml::SetDataFolder(LV_PROJECT_DIR); // the shader pack
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links);
        FastPathFailed.store(false);
        SwitchOn({VignetteEnable, EmbossEnable});
        TargetsMade();
        const PixelEffectSet effects = PixelEffectsOf(EffectsOfFrame());
        SetPixelProgram(effects, false, nullptr);
        std::vector<Event> designed = DesignedFrame();
        designed.insert(designed.begin() + 1, Packet(StartFastFrame));

        ComposeFrame(hostArg);
        std::vector<Event> first = rechost::Events();
        ASSERT_GE(first.size(), 3u);
        ASSERT_EQ(first[1].call, "emu_CustomShaderCreate") << LogText();
        EXPECT_NE(first[1].texts[0].find("vec3 Effect_2(vec3 color, vec2 at)"), std::string::npos)
            << first[1].texts[0];
        EXPECT_NE(first[1].texts[0].find("#define FRAME Stage2"), std::string::npos);
        EXPECT_NE(first[1].texts[1].find("EffectCorner_2();"), std::string::npos) << first[1].texts[1];
        // The check names the place the program was published in.
        ASSERT_EQ(first[2].words.size(), 6u);
        const int32_t place = static_cast<int32_t>(first[2].words[1]);
        EXPECT_EQ(first[2], Packet(CheckProgram, place));
        first.erase(first.begin() + 1, first.begin() + 3);
        EXPECT_EQ(first, designed);

        recgl::programLinks = links;
        recgl::Calls().clear();
        Dispatch(CheckProgram, place);
        EXPECT_EQ(Named("glGetProgramiv").size(), 1u);
        for (int frame = 0; frame < 2; ++frame) {
            rechost::Events().clear();
            ComposeFrame(hostArg);
            if (links) {
                EXPECT_EQ(rechost::Events()[1], Packet(StartFastFrame));
                EXPECT_EQ(rechost::Events()[2], Packet(BindTarget, FullTargetA));
            } else {
                designed.erase(designed.begin() + 1);
                EXPECT_EQ(rechost::Events(), designed);
                designed.insert(designed.begin() + 1, Packet(StartFastFrame));
            }
        }
        const std::string log = LogText();
        const std::string line = testlog::Line(logtext::FastPathProgramMissing, "combined.glsl");
        EXPECT_EQ(log.find(line) != std::string::npos, !links) << log;
        EXPECT_EQ(log.find(line), log.rfind(line)) << log;
        VignetteEnable->nValue = EmbossEnable->nValue = 0;
    }
    fake_aml::SetDataFolder("./");
}

// A setting at its neutral value is built into the set's program as a constant; moved off it, the
// next frame makes the program for the new values and, while the render thread has not checked
// it, draws with one made for fewer neutral values when there is one, else as designed. Each
// program is kept: moved back, the frame draws with the one made before.
TEST_F(FastPathTest, AProgramIsMadeForTheNeutralSettingsThatHoldAndKept)
{
    fake_aml::SetDataFolder(LV_PROJECT_DIR); // the shader pack
    SwitchOn({ColorCorrectionEnable, VignetteEnable});
    TargetsMade();
    const PixelEffectSet effects = PixelEffectsOf(EffectsOfFrame());
    for (PixelEffectSet each = 0; each < kPixelEffectSets; ++each) {
        SetPixelProgram(each, false, nullptr);
        SetPixelProgram(each, true, nullptr);
    }
    const float gammaBefore = ColorCorrectionGamma->fValue;
    // A frame at the gamma: the program it makes (null: none), and whether it drew as designed.
    struct Frame {
        CustomShaderHandle made;
        std::string fragment;
        bool designed;
        std::vector<Event> events;
    };
    const auto frameAt = [this](float gamma) {
        ColorCorrectionGamma->fValue = gamma;
        std::vector<Event> designed = DesignedFrame();
        designed.insert(designed.begin() + 1, Packet(StartFastFrame));
        ComposeFrame(hostArg);
        Frame frame{nullptr, "", false, rechost::Events()};
        if (frame.events.size() >= 3 && frame.events[1].call == "emu_CustomShaderCreate") {
            frame.fragment = frame.events[1].texts[0];
            const int32_t place = static_cast<int32_t>(frame.events[2].words.at(1));
            EXPECT_EQ(frame.events[2], Packet(CheckProgram, place));
            frame.made = CheckedPrograms[place].program.load();
            frame.events.erase(frame.events.begin() + 1, frame.events.begin() + 3);
            Dispatch(CheckProgram, place); // checked after the frame
        }
        frame.designed = frame.events == designed;
        rechost::Events().clear();
        return frame;
    };
    const auto drawsWith = [](const Frame& frame, CustomShaderHandle program) {
        return std::count(frame.events.begin(), frame.events.end(), rechost::ShaderSet(program)) == 1;
    };

    const Frame general = frameAt(1.2f);
    ASSERT_NE(general.made, nullptr) << LogText();
    EXPECT_TRUE(general.designed);
    EXPECT_TRUE(drawsWith(frameAt(1.2f), general.made));

    const Frame neutral = frameAt(1.0f);
    ASSERT_NE(neutral.made, nullptr);
    EXPECT_TRUE(drawsWith(neutral, general.made)) << "the general program stands in";
    EXPECT_TRUE(drawsWith(frameAt(1.0f), neutral.made));
    EXPECT_EQ(frameAt(1.2f).made, nullptr);
    EXPECT_TRUE(drawsWith(frameAt(1.2f), general.made));
    EXPECT_TRUE(drawsWith(frameAt(1.0f), neutral.made));
    // Colour correction's settings (the draw's first) in the first slot, every one neutral but gamma
    // in the general program; in the other, none read.
    EXPECT_NE(general.fragment.find("vec4(0.0, 1.0, 1.0, u_Resolution.w)"), std::string::npos)
        << general.fragment;
    EXPECT_NE(neutral.fragment.find("vec4(0.0, 1.0, 1.0, 1.0)"), std::string::npos) << neutral.fragment;
    EXPECT_EQ(neutral.fragment.find("u_Resolution"), neutral.fragment.rfind("u_Resolution"))
        << "declared only";

    // Moved off neutral with no program for fewer neutral values made yet: as designed.
    ColorCorrectionBrightness->fValue = 0.1f;
    const Frame brighter = frameAt(1.0f);
    ASSERT_NE(brighter.made, nullptr);
    EXPECT_TRUE(brighter.designed);
    EXPECT_TRUE(drawsWith(frameAt(1.0f), brighter.made));
    ColorCorrectionBrightness->fValue = 0.0f;

    // With only the places kept for sets free, new neutral values are not built in: the set's
    // program for none is made.
    SetPixelProgram(effects, false, nullptr);
    int given = 0;
    for (PixelEffectSet each = 0; each < kPixelEffectSets && given < kPixelProgramPlaces - kPlacesKeptForSets;
         ++each) {
        if (each == effects) continue;
        SetPixelProgram(each, false, combined);
        SetPixelProgram(each, true, combined);
        given += 2;
    }
    const Frame crowded = frameAt(1.0f);
    ASSERT_NE(crowded.made, nullptr);
    EXPECT_NE(crowded.fragment.find("u_Resolution.xyzw"), std::string::npos) << crowded.fragment;
    EXPECT_TRUE(drawsWith(frameAt(1.0f), crowded.made));

    ColorCorrectionGamma->fValue = gammaBefore;
    ColorCorrectionEnable->nValue = VignetteEnable->nValue = 0;
    fake_aml::SetDataFolder("./");
    EXPECT_EQ(LogText().find("Fast path left out"), std::string::npos) << LogText();
}

// Bloom's first fast frame makes the program of its layer, bloom_darken.glsl in squares of the
// quarter's side, has the render thread check it and still runs as designed; the frames after
// draw with it once it compiled and linked. One that did not leaves the fast path out, logged once.
TEST_F(FastPathTest, BloomsLayerProgramIsDrawnWithOnlyOnceTheRenderThreadFoundItLinked)
{
    fake_aml::SetDataFolder(LV_PROJECT_DIR); // the shader pack
    SwitchOn({BloomEnable});
    TargetsMade();
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links);
        FastPathFailed.store(false);
        SetBloomLayerProgram(nullptr);
        std::vector<Event> designed = DesignedFrame();

        ComposeFrame(hostArg);
        std::vector<Event> first = rechost::Events();
        ASSERT_GE(first.size(), 4u);
        ASSERT_EQ(first[1].call, "emu_CustomShaderCreate") << LogText();
        EXPECT_EQ(first[1].texts[0].rfind("#define BLOCK 4\n", 0), 0u) << first[1].texts[0];
        EXPECT_NE(first[1].texts[0].find("vec3 Darkened(vec3 color)"), std::string::npos);
        EXPECT_EQ(first[2], Packet(CheckProgram, kBloomLayerPlace));
        EXPECT_EQ(first[3], Packet(StartFastFrame));
        first.erase(first.begin() + 1, first.begin() + 4);
        EXPECT_EQ(first, designed);

        recgl::programLinks = links;
        Dispatch(CheckProgram, kBloomLayerPlace);
        for (int frame = 0; frame < 2; ++frame) {
            rechost::Events().clear();
            ComposeFrame(hostArg);
            if (links) {
                ASSERT_GE(rechost::Events().size(), 3u);
                EXPECT_EQ(rechost::Events()[1], Packet(StartFastFrame));
                EXPECT_EQ(rechost::Events()[2], Packet(BindTarget, FullTargetA));
            } else {
                EXPECT_EQ(rechost::Events(), designed);
            }
        }
        const std::string log = LogText();
        const std::string line = testlog::Line(logtext::FastPathProgramMissing, "bloom_darken.glsl");
        EXPECT_EQ(log.find(line) != std::string::npos, !links) << log;
        EXPECT_EQ(log.find(line), log.rfind(line)) << log;
    }
    fake_aml::SetDataFolder("./");
}

// A per-pixel effect that reads around each pixel after another that does starts a draw of its
// own: sharpen and colour correction from A into B, emboss alone from B into the host's.
TEST_F(FastPathTest, TheSecondEffectThatReadsAroundEachPixelStartsADrawOfItsOwn)
{
    SwitchOn({SharpenEnable, ColorCorrectionEnable, EmbossEnable});
    TargetsMade();
    const EffectProgramHandles& p = EffectPrograms.handles;
    EffectPrograms.handles.sharpen = rechost::MakeProgram(112);
    ComposeFrame(hostArg);
    Sequence s;
    s.Set(hostArg).Add(Packet(StartFastFrame)).Add(Packet(BindTarget, FullTargetA)).Copy();
    s.Add(Packet(DrawInto, FullTargetB, FullTargetA)).Set(combined);
    s.Uniform(combined, 0, {0.5f, 1280.0f, 720.0f, 0.0f})
        .Uniform(combined, 1, {0.0f, 1.0f, 1.0f, 1.0f})
        .Quad();
    s.Add(Packet(DrawInto, HostTarget, FullTargetB)).Set(p.emboss);
    s.Uniform(p.emboss, 0, {1280.0f, 720.0f}).Uniform(p.emboss, 3, {0.15f, 1.0f, 90.0f}).Quad().Clear();
    EXPECT_EQ(rechost::Events(), s.events);
    SharpenEnable->nValue = ColorCorrectionEnable->nValue = EmbossEnable->nValue = 0;
}

// An empty function for the hook's saved pointer, so the recorded events hold nothing but the
// command the hook queues.
void HostSetAltRenderTarget(int, int) { }

TEST_F(FastPathTest, EachAltRenderTargetKeepsTheTargetsOnTheFastPathAndRemakesThemAsDesigned)
{
    Hooks.oldSetAltRenderTarget = HostSetAltRenderTarget;
    EffectPrograms.created.store(true);
    for (const bool fast : {true, false}) {
        MiscFastPath->nValue = fast;
        rechost::Events().clear();
        OnSetAltRenderTarget(5, 6);
        EXPECT_EQ(rechost::Events(), Sequence().Add(Packet(fast ? KeepTargets : CreateTargets, 5, 6)).events);
    }
}

// --- render thread ---------------------------------------------------------------------------

void Dispatch(RenderCommandType type, int32_t a0, int32_t a1)
{
    uint32_t words[6] = {type, static_cast<uint32_t>(a0), static_cast<uint32_t>(a1), 0, 0, 0};
    char* read = reinterpret_cast<char*>(words);
    DispatchRenderCommand(read);
}

// The calls from the first of `name` on.
std::vector<recgl::Call> From(const char* name)
{
    // Drops what comes before the first match, such as the state queries at the start of a frame.
    // Gives an empty list when the call was never made.
    const std::vector<recgl::Call>& calls = recgl::Calls();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == name) return {calls.begin() + static_cast<long>(i), calls.end()};
    }
    return {};
}

std::vector<recgl::Call> Named(const char* name)
{
    std::vector<recgl::Call> out;
    for (const recgl::Call& call : recgl::Calls()) {
        if (call.name == name) out.push_back(call);
    }
    return out;
}

// The GL values for a 2D texture and for the framebuffer, draw framebuffer and read framebuffer
// binding points.
constexpr int64_t kTex = 3553, kFb = 36160, kDrawFb = 36009, kReadFb = 36008;

// The calls that make target `i` with texture `texture` and framebuffer `framebuffer`.
std::vector<recgl::Call> MakeCalls(
    uint32_t texture, uint32_t framebuffer, int64_t w, int64_t h, int64_t filter)
{
    // Both names are generated before anything is bound. The texture is clamped to its edge on
    // both axes, uses one filter for shrinking and enlarging, and gets RGB byte storage with no
    // pixels. It is then attached as colour, and the status is checked last. The host's
    // framebuffers are not rebound here: that happens once, after the last target.
    return {{"glGenTextures", {1, texture}}, {"glGenFramebuffers", {1, framebuffer}},
        {"glBindTexture", {kTex, texture}}, {"glTexParameteri", {kTex, 10242, 33071}},
        {"glTexParameteri", {kTex, 10243, 33071}}, {"glTexParameteri", {kTex, 10241, filter}},
        {"glTexParameteri", {kTex, 10240, filter}}, {"glTexImage2D", {kTex, 0, 6407, w, h, 0, 6407, 5121, 0}},
        {"glBindFramebuffer", {kFb, framebuffer}}, {"glFramebufferTexture2D", {kFb, 36064, kTex, texture, 0}},
        {"glCheckFramebufferStatus", {kFb}}};
}

// Gives the host different draw and read framebuffers, 7 and 8, and a viewport that is offset and
// smaller than the screen. Restoring one framebuffer to both points, or using the screen size in
// place of the viewport, then shows up as a wrong number.
class FastTargetsTest : public FastPathTest {
protected:
    void SetUp() override
    {
        FastPathTest::SetUp();
        recgl::drawFramebuffer = 7;
        recgl::readFramebuffer = 8;
        recgl::viewport[0] = 1;
        recgl::viewport[1] = 2;
        recgl::viewport[2] = 1278;
        recgl::viewport[3] = 716;
    }
};

TEST_F(FastTargetsTest, TheFirstFrameMakesTheTargetsAtTheScreenSizeAndLaterOnesOnlyNoteTheHostsBindings)
{
    Dispatch(StartFastFrame);
    const std::vector<recgl::Call> queries = {
        {"glGetIntegerv", {36006}}, {"glGetIntegerv", {36010}}, {"glGetIntegerv", {2978}}};
    EXPECT_EQ(std::vector<recgl::Call>(recgl::Calls().begin(), recgl::Calls().begin() + 3), queries);
    struct Size {
        int64_t w, h, filter;
    };
    std::vector<Size> sizes = {{1280, 720, 9728}, {1280, 720, 9728}};
    for (int64_t level = 1, w = 1280, h = 720; level <= kChainLevels; ++level) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        sizes.push_back({w, h, 9729});
    }
    for (int64_t level = kLayerLevel, w = 320, h = 180; level <= kChainLevels; ++level) {
        sizes.push_back({w, h, 9729});
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    sizes.push_back({320, 180, 9729}); // depth of field's layer, kept beside bloom's
    ASSERT_EQ(sizes.size(), static_cast<size_t>(kFastTargetCount));
    std::vector<recgl::Call> expected;
    uint32_t name = 1;
    for (const Size& size : sizes) {
        const std::vector<recgl::Call> make = MakeCalls(name, name + 1, size.w, size.h, size.filter);
        expected.insert(expected.end(), make.begin(), make.end());
        name += 2;
    }
    expected.push_back({"glBindFramebuffer", {kDrawFb, 7}});
    expected.push_back({"glBindFramebuffer", {kReadFb, 8}});
    EXPECT_EQ(From("glGenTextures"), expected);
    EXPECT_EQ(FastTargetsSize.load(), PackedSize(1280, 720));

    recgl::Calls().clear();
    Dispatch(StartFastFrame);
    EXPECT_EQ(recgl::Calls(), queries);

    // A new screen size: every target deleted and made again at it.
    rechost::screen = {0, 640, 360};
    recgl::Calls().clear();
    Dispatch(StartFastFrame);
    EXPECT_EQ(Named("glDeleteTextures").size(), static_cast<size_t>(kFastTargetCount));
    EXPECT_EQ(Named("glDeleteFramebuffers").size(), static_cast<size_t>(kFastTargetCount));
    const std::vector<recgl::Call> images = Named("glTexImage2D");
    ASSERT_EQ(images.size(), static_cast<size_t>(kFastTargetCount));
    EXPECT_EQ(images[0].args[3], 640);
    EXPECT_EQ(images[BlurTarget].args[3], 160);
    EXPECT_EQ(images[BlurTarget].args[4], 90);
    EXPECT_EQ(FastTargetsSize.load(), PackedSize(640, 360));
}

// A frame of no size, or wider than the context's largest texture, is drawn as designed and
// makes nothing; the targets made stay, and the next frame of a size that can be drawn draws fast.
TEST_F(FastTargetsTest, AFrameOfASizeThatCannotBeDrawnIsDrawnAsDesignedAndTheFastPathStays)
{
    Dispatch(StartFastFrame);
    ASSERT_EQ(FastTargetsSize.load(), PackedSize(1280, 720));
    SwitchOn({VignetteEnable});
    for (const RsGlobalView& size :
        {RsGlobalView{0, 0, 0}, RsGlobalView{0, 17000, 64}, RsGlobalView{0, 64, 0}}) {
        SCOPED_TRACE(size.width);
        rechost::screen = size;
        recgl::Calls().clear();
        Dispatch(StartFastFrame);
        EXPECT_TRUE(Named("glGenTextures").empty());
        EXPECT_TRUE(Named("glDeleteTextures").empty());
        EXPECT_FALSE(FastPathFailed.load());
        std::vector<Event> designed = DesignedFrame();
        designed.insert(designed.begin() + 1, Packet(StartFastFrame));
        ComposeFrame(hostArg);
        EXPECT_EQ(rechost::Events(), designed);
    }
    rechost::screen = {0, 1280, 720};
    Dispatch(StartFastFrame);
    EXPECT_EQ(FastTargetsSize.load(), PackedSize(1280, 720));
    rechost::Events().clear();
    ComposeFrame(hostArg);
    EXPECT_EQ(rechost::Events()[2], Packet(BindTarget, FullTargetA));
    EXPECT_EQ(LogText().find("Fast path left out"), std::string::npos) << LogText();
}

// The extension counts only as a whole name of the context's list.
TEST_F(FastTargetsTest, MakingTheTargetsNotesWhetherTheContextCanFetchTheFramebuffer)
{
    const struct {
        const char* extensions;
        bool fetch;
    } cases[] = {
        {"GL_OES_depth24 GL_EXT_shader_framebuffer_fetch GL_OES_rgb8_rgba8", true},
        {"GL_EXT_shader_framebuffer_fetch", true},
        {"GL_EXT_shader_framebuffer_fetch_non_coherent GL_OES_depth24", false},
        {"GL_ARM_GL_EXT_shader_framebuffer_fetch", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extensions);
        recgl::extensions = c.extensions;
        FastTargetsSize.store(0);
        FramebufferFetch.store(!c.fetch);
        Dispatch(StartFastFrame);
        EXPECT_EQ(FramebufferFetch.load(), c.fetch);
        EXPECT_EQ(FastTargetsSize.load(), PackedSize(1280, 720));
    }
    FramebufferFetch.store(false);
}

TEST_F(FastTargetsTest, TheHalvingsRoundUp)
{
    EXPECT_EQ(FastTargetSide(FullTargetA, 1281), 1281);
    EXPECT_EQ(FastTargetSide(FullTargetB + 1, 1281), 641);
    EXPECT_EQ(FastTargetSide(BlurTarget, 1281), 321);
    EXPECT_EQ(FastTargetSide(SpareTarget(kLayerLevel), 1281), 321);
    EXPECT_EQ(FastTargetSide(ChainTarget(kChainLevels), 1281), 2);
    EXPECT_EQ(FastTargetSide(SpareTarget(kChainLevels), 1281), 2);
    EXPECT_EQ(FastTargetSide(KeptLayerTarget, 1281), 321);
}

// The level is where the blur spans one to two texels, at the quarter at least and at the chain's
// end at most; the share takes the chain's own spread off, so that the two add up to the whole.
TEST_F(FastTargetsTest, ABlurRunsOnTheLevelWhereItSpansOneToTwoTexels)
{
    struct Case {
        int height;
        float levelSigma, wholeSigma; // screen heights
        int level;
    };
    const Case cases[] = {
        {720, 0.005f, 0.005f, 2},     // 3.6 px: under four, still the quarter
        {720, 0.0115f, 0.0163f, 3},   // 8.3 px
        {1080, 0.0115f, 0.0163f, 3},  // 12.4 px
        {360, 0.0115f, 0.0163f, 2},   // 4.1 px
        {720, 0.1414f, 0.1414f, 6},   // radius 20, two passes: 102 px
        {1080, 0.3162f, 0.3162f, 8},  // radius 20, ten passes: 341 px
        {4096, 0.3162f, 0.3162f, 10}, // 1295 px: the chain's end
        {720, 0.0f, 0.0f, 2},         // no blur at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.wholeSigma));
        rechost::screen = {0, c.height * 16 / 9, c.height};
        const ChainBlur blur = PlanChainBlur(c.levelSigma, c.wholeSigma);
        EXPECT_EQ(blur.level, c.level);
        // The chain's spread: a box of two texels a halving down, about a third of a texel
        // squared a linear step up.
        double spread = 0;
        for (int k = 0; k < blur.level; ++k) spread += std::pow(4.0, k) / 4;
        for (int k = kLayerLevel; k <= blur.level; ++k) spread += std::pow(4.0, k) / 3;
        const double whole = static_cast<double>(c.wholeSigma) * c.height;
        if (whole * whole > spread) {
            EXPECT_NEAR(std::pow(blur.share * whole, 2) + spread, whole * whole, 1e-3 * whole * whole);
        } else {
            EXPECT_LT(blur.share, 0.01f); // nothing left to the blur draws
        }
    }
}

// The blur draws a frame takes do not grow with the passes or the radius: bloom's passes are one
// pair on a smaller level.
TEST_F(FastPathTest, BloomsDrawsDoNotFollowTheRadiusOrThePasses)
{
    SwitchOn({BloomEnable});
    TargetsMade();
    const auto draws = [&] {
        rechost::Events().clear();
        ComposeFrame(hostArg);
        size_t quads = 0;
        for (const Event& event : rechost::Events()) quads += event.call == "emu_glBegin";
        return quads;
    };
    const size_t defaults = draws();
    BloomBlurPasses->nValue = 10;
    BloomBlurRadius->fValue = 20.0f;
    EXPECT_EQ(draws(), defaults);
    BloomBlurPasses->nValue = 0;
    EXPECT_EQ(draws(), defaults - 2);
}

TEST_F(FastTargetsTest, ATargetThatCannotBeMadeLeavesTheFastPathOutWithOneLogLine)
{
    struct Case {
        const char* name;
        bool failGen;
        uint32_t status;
    };
    for (const Case& c : {Case{"no names", true, 36053u}, Case{"incomplete framebuffer", false, 36054u}}) {
        SCOPED_TRACE(c.name);
        FastTargetsSize.store(0);
        FastPathFailed.store(false);
        recgl::Reset();
        recgl::drawFramebuffer = 7;
        recgl::readFramebuffer = 8;
        recgl::failGen = c.failGen;
        recgl::framebufferStatus = c.status;
        Dispatch(StartFastFrame);
        EXPECT_TRUE(FastPathFailed.load());
        EXPECT_EQ(FastTargetsSize.load(), 0u);
        // The host's framebuffers bound again; nothing made is left.
        const std::vector<recgl::Call> binds = Named("glBindFramebuffer");
        ASSERT_GE(binds.size(), 2u);
        EXPECT_EQ(binds[binds.size() - 2], (recgl::Call{"glBindFramebuffer", {kDrawFb, 7}}));
        EXPECT_EQ(binds.back(), (recgl::Call{"glBindFramebuffer", {kReadFb, 8}}));
        if (!c.failGen) {
            EXPECT_EQ(Named("glDeleteTextures").size(), 1u);
            EXPECT_EQ(Named("glDeleteFramebuffers").size(), 1u);
        }
        // Later frames try no more.
        recgl::Calls().clear();
        Dispatch(StartFastFrame);
        EXPECT_TRUE(Named("glGenTextures").empty());

        rechost::Events().clear();
        SwitchOn({VignetteEnable});
        const std::vector<Event> designed = DesignedFrame();
        ComposeFrame(hostArg);
        EXPECT_EQ(rechost::Events(), designed);
        VignetteEnable->nValue = 0;
    }
    const std::string log = LogText();
    const std::string line = testlog::Line(logtext::FastPathTargetsMissing, 1280, 720);
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    const size_t second = log.find(line, first + 1);
    ASSERT_NE(second, std::string::npos) << log; // once for each case
    EXPECT_EQ(log.find(line, second + 1), std::string::npos) << log;
}

TEST_F(FastTargetsTest, TheDrawAndCopyCommandsWorkOnTheTargetsMade)
{
    Dispatch(StartFastFrame);
    // Names as handed out: target i has texture 1 + 2i and framebuffer 2 + 2i.
    const auto texture = [](int target) { return static_cast<int64_t>(1 + 2 * target); };
    const auto framebuffer = [](int target) { return static_cast<int64_t>(2 + 2 * target); };
    struct Case {
        const char* name;
        RenderCommandType type;
        int32_t a0, a1;
        std::vector<recgl::Call> calls;
    };
    const Case cases[] = {
        {"draw into B reading A", DrawInto, FullTargetB, FullTargetA,
            {{"glBindFramebuffer", {kFb, framebuffer(FullTargetB)}}, {"glViewport", {0, 0, 1280, 720}},
                {"glBindTexture", {kTex, texture(FullTargetA)}}}},
        {"draw into the blur target, binding nothing", DrawInto, BlurTarget, -1,
            {{"glBindFramebuffer", {kFb, framebuffer(BlurTarget)}},
                {"glViewport", {0, 0, kQuarterWidth, kQuarterHeight}}}},
        {"draw into the host's framebuffer", DrawInto, HostTarget, BlurTarget,
            {{"glBindFramebuffer", {kDrawFb, 7}}, {"glBindFramebuffer", {kReadFb, 8}},
                {"glViewport", {1, 2, 1278, 716}}, {"glBindTexture", {kTex, texture(BlurTarget)}}}},
        {"bind a target's texture", BindTarget, SpareTarget(3), 0,
            {{"glBindTexture", {kTex, texture(SpareTarget(3))}}}},
        {"halve B", ScaleTarget, FullTargetB, FullTargetB + 1,
            {{"glBindFramebuffer", {kReadFb, framebuffer(FullTargetB)}},
                {"glBindFramebuffer", {kDrawFb, framebuffer(FullTargetB + 1)}},
                {"glBlitFramebuffer", {0, 0, 1280, 720, 0, 0, 640, 360, 16384, 9729}}}},
        {"scale the third level up to the second", ScaleTarget, ChainTarget(3), ChainTarget(2),
            {{"glBindFramebuffer", {kReadFb, framebuffer(ChainTarget(3))}},
                {"glBindFramebuffer", {kDrawFb, framebuffer(ChainTarget(2))}},
                {"glBlitFramebuffer", {0, 0, 160, 90, 0, 0, 320, 180, 16384, 9729}}}},
        {"a target that does not exist", BindTarget, kFastTargetCount, 0, {}},
        {"a downsample from one that does not exist", ScaleTarget, -3, BlurTarget, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recgl::Calls().clear();
        Dispatch(c.type, c.a0, c.a1);
        EXPECT_EQ(recgl::Calls(), c.calls);
    }
}

TEST_F(FastTargetsTest, KeepTargetsAttachesTheSameDepthTextureWhileTheViewportKeepsItsSize)
{
    CreateFrameTargets(); // the depth texture at 1278 x 716
    recgl::Calls().clear();
    // Only the position changes. The depth texture depends on width and height, so this must not
    // cause a new one.
    recgl::viewport[0] = 5; // moved, same size
    Dispatch(KeepTargets);
    // One query and one attachment of the existing texture to the depth point (36096): no texture
    // is made, deleted or resized.
    EXPECT_EQ(recgl::Calls(),
        (std::vector<recgl::Call>{
            {"glGetIntegerv", {2978}}, {"glFramebufferTexture2D", {kFb, 36096, kTex, 65453, 0}}}));

    recgl::viewport[2] = 640;
    recgl::Calls().clear();
    Dispatch(KeepTargets);
    const std::vector<recgl::Call> images = Named("glTexImage2D");
    ASSERT_EQ(images.size(), 1u); // the depth texture only: the colour textures exist
    EXPECT_EQ(images[0].args[3], 640);
    // The depth texture of the old size is deleted, and its replacement is attached once.
    EXPECT_EQ(Named("glDeleteTextures"), (std::vector<recgl::Call>{{"glDeleteTextures", {1, 65453}}}));
    EXPECT_EQ(Named("glFramebufferTexture2D").size(), 1u);
}

} // namespace
