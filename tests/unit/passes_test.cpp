/*
 * Pins down the calls the effect passes make to the host, their order and their arguments. A test
 * changes settings, program handles or host values, then runs either ComposeFrame for a whole
 * frame or one Render function for a single pass. The calls land in the list that
 * rechost::Events() returns, and most tests compare that list with a Sequence put together by the
 * builder functions below. The builders read EffectPrograms.handles, so they must run after the
 * fixture has made the programs. Where whole lists are compared, an extra, missing or reordered
 * call fails the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/render_channel.h"
#include "log_lines.h"
#include "recording_host.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/passes.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"
#include "unit/renderer_support.h"

namespace {

using rechost::Event;
using rechost::Sequence;

// Expected reciprocal of a zero FXAA setting: IEEE division of 1.0f by 0.0f gives infinity rather
// than a trap.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The programs are made after the base SetUp and before any builder runs. A pass whose handle is
// null makes no calls at all, as AbsentProgram shows, so without this step the lists would lack
// the passes.
class Passes : public renderertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        renderertest::MakeAllPrograms();
    }
    // The host's own argument at the compositor's call site.
    void* const hostArg = reinterpret_cast<void*>(0x1234);
};

// The expected events of each pass, with the default settings unless given.
std::vector<Event> FxaaEvents(
    float width = 1280, float height = 720, float mulReduce = 0.125f, float minReduce = 0.0078125f)
{
    // The first uniform holds the size of one pixel, 1/1280 by 1/720 by default. The reduce values
    // are already reciprocals here: the default settings 8 and 128 appear as 0.125 and 0.0078125.
    const auto h = EffectPrograms.handles.fxaa;
    return Sequence()
        .Capture()
        .Set(h)
        .Uniform(h, 1, {1.0f / width, 1.0f / height, 0.0f})
        .Uniform(h, 3, {8.0f, mulReduce, minReduce})
        .Quad()
        .Clear();
}

// One copy into 65451 comes before the loop, so the blur has an input even with zero passes. Each
// pass then draws a horizontal and a vertical half, copying after each so that the next draw reads
// the last result. Two passes therefore make four blur draws and five copies, counting the one
// before the loop but not the capture's.
std::vector<Event> DofEvents(int passes = 2)
{
    const auto blur = EffectPrograms.handles.dofBlur;
    const auto dof = EffectPrograms.handles.dof;
    Sequence s;
    s.Capture().Set(blur).Bind(65451).Copy();
    for (int i = 0; i < passes; ++i) {
        s.Uniform(blur, 2, {1.0f / 1280, 0.0f}).Quad().Copy();
        s.Uniform(blur, 2, {0.0f, 1.0f / 720}).Quad().Copy();
    }
    // Bind acts on the unit selected last, so each texture is bound first and the Unit after it
    // moves on to the next. Ending on 33984 leaves that unit selected for whatever runs
    // afterwards.
    s.Set(dof).Bind(65450).Unit(33994).Bind(65451).Unit(33995).Bind(65453).Unit(33984);
    return s.Uniform(dof, 3, {0.3f, 0.05f, 1.0f}).Quad().Clear();
}

// The balance is asked for after the capture and before the darken program is set, which fixes the
// position of the darken uniform that later tests look up by index. Unlike depth of field, this
// blur's uniform carries a third component, 1.0. The finalDiffuse argument is the texture that the
// last draw binds first; it differs from 65450 only in the debug test.
std::vector<Event> BloomEvents(int passes = 2, float darkness = 0.6f, int32_t finalDiffuse = 65450)
{
    const auto darken = EffectPrograms.handles.bloomDarken;
    const auto blur = EffectPrograms.handles.bloomBlur;
    const auto bloom = EffectPrograms.handles.bloom;
    Sequence s;
    s.Capture().Add(rechost::Call("GetDayNightBalance"));
    s.Set(darken).Uniform(darken, 3, {darkness, 1.0f}).Quad().Bind(65451).Copy();
    s.Set(blur);
    for (int i = 0; i < passes; ++i) {
        s.Uniform(blur, 2, {1.0f / 1280, 0.0f, 1.0f}).Quad().Copy();
        s.Uniform(blur, 2, {0.0f, 1.0f / 720, 1.0f}).Quad().Copy();
    }
    // The blurred layer 65451 is always the second input. With finalDiffuse also 65451, both
    // inputs hold the same layer.
    s.Bind(finalDiffuse).Unit(33994).Bind(65451).Unit(33984);
    return s.Set(bloom).Uniform(bloom, 3, {1.0f, 1.0f}).Quad().Clear();
}

// Hue travels in a uniform of its own, already divided by 255. The other four values share uniform
// 3 in the order brightness, saturation, contrast, gamma.
std::vector<Event> ColorCorrectionEvents(float hue = 0.0f)
{
    const auto h = EffectPrograms.handles.colorCorrection;
    return Sequence()
        .Capture()
        .Set(h)
        .Uniform(h, 3, {0.0f, 1.0f, 1.0f, 1.0f})
        .Uniform(h, 4, {hue})
        .Quad()
        .Clear();
}

std::vector<Event> VignetteEvents()
{
    const auto h = EffectPrograms.handles.vignette;
    return Sequence().Capture().Set(h).Uniform(h, 3, {0.5f, 1.0f}).Quad().Clear();
}

// The size is sent in whole pixels, 1280 by 720, where FXAA sends reciprocals of it. Swapping the
// two conventions would change both lists.
std::vector<Event> EmbossEvents(float width = 1280, float height = 720)
{
    const auto h = EffectPrograms.handles.emboss;
    return Sequence()
        .Capture()
        .Set(h)
        .Uniform(h, 0, {width, height})
        .Uniform(h, 3, {0.15f, 1.0f, 90.0f})
        .Quad()
        .Clear();
}

// Reads 65452, the texture that PrevFrameCaptureEvents copies into. As that copy comes after this
// pass within a frame, the pass sees what an earlier frame left there.
std::vector<Event> TrailsEvents(float intensity = 0.3f)
{
    const auto h = EffectPrograms.handles.trails;
    return Sequence()
        .Capture()
        .Set(h)
        .Uniform(h, 3, {intensity})
        .Bind(65450)
        .Unit(33996)
        .Bind(65452)
        .Unit(33984)
        .Quad()
        .Clear();
}

// Kept apart from TrailsEvents because ComposeFrame adds this copy and RenderTrails on its own
// does not. It comes last in the frame, after all effects have been drawn.
std::vector<Event> PrevFrameCaptureEvents() { return Sequence().Bind(65452).Copy(); }

// DofOnlyOnCutscene is left alone, since DofEnable is enough to run depth of field. MiscTrails
// switches on two steps, the trails pass and the closing copy.
void SwitchAllOn()
{
    for (ConfigEntry* entry :
        {FxaaEnable, DofEnable, BloomEnable, ColorCorrectionEnable, VignetteEnable, EmbossEnable, MiscTrails})
        entry->nValue = 1;
}

// Counts the mod's CopyScreen packets and acts at the given one.
void AtCopy(int number, std::function<void()> action)
{
    // The counter lives inside the mutable lambda, so each AtCopy call starts again from zero.
    // Testing for equality makes the action run once, not at later copies as well. The pass's own
    // capture counts as copy 1 and the copy before the blur loop as copy 2, so copy 3 follows the
    // first horizontal half and copy 4 the first vertical one.
    rechost::onEvent = [number, action, count = 0](const Event& event) mutable {
        if (event == rechost::Packet(CopyScreen) && ++count == number) action();
    };
}

// The list holds the host's own call and nothing else, so a frame without effects does not even
// capture the screen.
TEST_F(Passes, WithEverySwitchOffOnlyTheHostsOwnCallIsMade)
{
    ComposeFrame(hostArg);
    EXPECT_EQ(rechost::Events(), Sequence().Set(hostArg).events);
}

// A later pass works on the picture an earlier one drew, so the order is part of the result and
// not just a detail of the list.
TEST_F(Passes, WithEveryEffectOnThePassesRunInTheirFixedOrder)
{
    SwitchAllOn();
    ComposeFrame(hostArg);
    EXPECT_EQ(rechost::Events(),
        Sequence()
            .Set(hostArg)
            .Add(FxaaEvents())
            .Add(DofEvents())
            .Add(BloomEvents())
            .Add(ColorCorrectionEvents())
            .Add(VignetteEvents())
            .Add(EmbossEvents())
            .Add(TrailsEvents())
            .Add(PrevFrameCaptureEvents())
            .events);
}

// The table is built before any fixture exists. It therefore keeps the address of the settings
// pointer and a function that builds the events, and both are read once the test runs, when
// settings and handles are in place.
struct SwitchCase {
    const char* name;
    ConfigEntry** setting;
    std::vector<Event> (*events)();
};

class OneSwitch : public Passes, public testing::WithParamInterface<SwitchCase> { };

TEST_P(OneSwitch, RunsItsPassAlone)
{
    (*GetParam().setting)->nValue = 1;
    ComposeFrame(hostArg);
    EXPECT_EQ(rechost::Events(), Sequence().Set(hostArg).Add(GetParam().events()).events);
}

// Default arguments are not part of a function pointer's type, so builders with parameters are
// wrapped in lambdas. VignetteEvents takes none and is passed directly. The trails case adds the
// closing copy, which the same switch controls.
INSTANTIATE_TEST_SUITE_P(Switches, OneSwitch,
    testing::Values(SwitchCase{"fxaa", &FxaaEnable, [] { return FxaaEvents(); }},
        SwitchCase{"dof", &DofEnable, [] { return DofEvents(); }},
        SwitchCase{"bloom", &BloomEnable, [] { return BloomEvents(); }},
        SwitchCase{"color_correction", &ColorCorrectionEnable, [] { return ColorCorrectionEvents(); }},
        SwitchCase{"vignette", &VignetteEnable, VignetteEvents},
        SwitchCase{"emboss", &EmbossEnable, [] { return EmbossEvents(); }},
        SwitchCase{"trails", &MiscTrails,
            [] { return Sequence().Add(TrailsEvents()).Add(PrevFrameCaptureEvents()).events; }}),
    [](const testing::TestParamInfo<SwitchCase>& param) { return std::string(param.param.name); });

// The pass runs when enable is set, or when onlyOnCutscene is set and the cutscene byte is not
// zero. With both settings on, enable wins and no cutscene is needed.
struct DofCase {
    const char* name;
    int32_t enable;
    int32_t onlyOnCutscene;
    uint8_t cutscene;
    bool runs;
};

class DofSwitches : public Passes, public testing::WithParamInterface<DofCase> { };

TEST_P(DofSwitches, DecideWhetherDepthOfFieldRuns)
{
    const DofCase& c = GetParam();
    DofEnable->nValue = c.enable;
    DofOnlyOnCutscene->nValue = c.onlyOnCutscene;
    rechost::cutsceneRunning = c.cutscene;
    ComposeFrame(hostArg);
    EXPECT_EQ(rechost::Events(),
        c.runs ? Sequence().Set(hostArg).Add(DofEvents()).events : Sequence().Set(hostArg).events);
}

// The 0x80 case guards against comparing the host's byte with 1 or testing its lowest bit, since
// either would miss a running cutscene.
INSTANTIATE_TEST_SUITE_P(Cases, DofSwitches,
    testing::Values(DofCase{"off", 0, 0, 0, false}, DofCase{"off_in_cutscene", 0, 0, 1, false},
        DofCase{"cutscene_only_no_cutscene", 0, 1, 0, false},
        DofCase{"cutscene_only_in_cutscene", 0, 1, 1, true},
        DofCase{"cutscene_only_any_nonzero_byte", 0, 1, 0x80, true}, DofCase{"on", 1, 0, 0, true},
        DofCase{"on_and_cutscene_only", 1, 1, 0, true}),
    [](const testing::TestParamInfo<DofCase>& param) { return std::string(param.param.name); });

// Names a program by pointer to member, so one test body can clear whichever handle the case
// picks. The skipped list holds pass names, which can differ from the program's name: bloom_blur
// takes out "bloom".
struct AbsentCase {
    const char* name;
    CustomShaderHandle EffectProgramHandles::*program;
    std::vector<const char*> skipped;
};

class AbsentProgram : public Passes, public testing::WithParamInterface<AbsentCase> { };

TEST_P(AbsentProgram, SkipsThePassesThatDrawWithItAndRunsTheRest)
{
    SwitchAllOn();
    EffectPrograms.handles.*GetParam().program = nullptr;
    // Compares the text of the names, as equal string literals need not share an address.
    const auto skipped = [](const char* pass) {
        const std::vector<const char*>& list = GetParam().skipped;
        return std::find_if(list.begin(), list.end(),
                   [pass](const char* s) { return std::string(s) == pass; }) != list.end();
    };
    Sequence expected;
    expected.Set(hostArg);
    if (!skipped("fxaa")) expected.Add(FxaaEvents());
    if (!skipped("dof")) expected.Add(DofEvents());
    if (!skipped("bloom")) expected.Add(BloomEvents());
    if (!skipped("colorCorrection")) expected.Add(ColorCorrectionEvents());
    if (!skipped("vignette")) expected.Add(VignetteEvents());
    if (!skipped("emboss")) expected.Add(EmbossEvents());
    // Losing the trails program also drops the closing copy, although that copy draws with no
    // program.
    if (!skipped("trails")) expected.Add(TrailsEvents()).Add(PrevFrameCaptureEvents());
    ComposeFrame(hostArg);
    EXPECT_EQ(rechost::Events(), expected.events);
}

// Bloom needs all three of its programs and depth of field both of its own; one missing leaves out
// the whole pass instead of a part of it. The grading case skips nothing, because none of these
// passes draws with that program.
INSTANTIATE_TEST_SUITE_P(Programs, AbsentProgram,
    testing::Values(AbsentCase{"grading", &EffectProgramHandles::grading, {}},
        AbsentCase{"fxaa", &EffectProgramHandles::fxaa, {"fxaa"}},
        AbsentCase{"colorCorrection", &EffectProgramHandles::colorCorrection, {"colorCorrection"}},
        AbsentCase{"vignette", &EffectProgramHandles::vignette, {"vignette"}},
        AbsentCase{"bloom", &EffectProgramHandles::bloom, {"bloom"}},
        AbsentCase{"bloom_blur", &EffectProgramHandles::bloomBlur, {"bloom"}},
        AbsentCase{"bloom_darken", &EffectProgramHandles::bloomDarken, {"bloom"}},
        AbsentCase{"DOF", &EffectProgramHandles::dof, {"dof"}},
        AbsentCase{"DOF_blur", &EffectProgramHandles::dofBlur, {"dof"}},
        AbsentCase{"emboss", &EffectProgramHandles::emboss, {"emboss"}},
        AbsentCase{"trails", &EffectProgramHandles::trails, {"trails"}}),
    [](const testing::TestParamInfo<AbsentCase>& param) { return std::string(param.param.name); });

// The missing host function takes out bloom alone. Its programs are still there, so this is a
// separate condition from the one AbsentProgram covers.
TEST_F(Passes, BloomIsLeftOutWhenTheHostHasNoDayNightBalance)
{
    SwitchAllOn();
    RendererHost.GetDayNightBalance = nullptr;
    ComposeFrame(hostArg);
    EXPECT_EQ(rechost::Events(),
        Sequence()
            .Set(hostArg)
            .Add(FxaaEvents())
            .Add(DofEvents())
            .Add(ColorCorrectionEvents())
            .Add(VignetteEvents())
            .Add(EmbossEvents())
            .Add(TrailsEvents())
            .Add(PrevFrameCaptureEvents())
            .events);
}

// Here stored is the setting as loaded and drawn is the number of repetitions expected after
// limiting it to 0 through 10: 11 draws 10, and -7 draws 0.
struct BlurCase {
    int32_t stored;
    int drawn;
    const char* text = nullptr; // the stored text, when not the count's own "%d"
};

// The two blurs, each with its pass count and its expected events.
struct Blur {
    const char* setting;
    ConfigEntry** passes;
    void (*render)();
    std::vector<Event> (*events)(int passes);
};
const Blur kBlurs[] = {
    {"DOF/BlurPasses", &DofBlurPasses, RenderDepthOfField, [](int passes) { return DofEvents(passes); }},
    {"Bloom/BlurPasses", &BloomBlurPasses, RenderBloom, [](int passes) { return BloomEvents(passes); }},
};

class BlurPasses : public Passes, public testing::WithParamInterface<BlurCase> { };

TEST_P(BlurPasses, EachBlurDrawsTwoHalvesPerPassWithinTheMenusBounds)
{
    // Both blurs go through the same cases, and their expected log lines are gathered in the order
    // the blurs run, to be compared with the whole log at the end.
    const BlurCase& c = GetParam();
    std::string lines;
    for (const Blur& blur : kBlurs) {
        SCOPED_TRACE(blur.setting);
        (*blur.passes)->nValue = c.stored;
        // The log line quotes the setting's text and not its number, so szValue has to be filled
        // along with nValue.
        const std::string text = c.text != nullptr ? c.text : std::to_string(c.stored);
        snprintf((*blur.passes)->szValue, sizeof((*blur.passes)->szValue), "%s", text.c_str());
        // The second frame shows that the limit still applies while the warning is not repeated.
        // Clearing the events first lets each frame be compared on its own.
        for (int frame = 0; frame < 2; ++frame) {
            rechost::Events().clear();
            blur.render();
            EXPECT_EQ(rechost::Events(), blur.events(c.drawn));
        }
        // Limiting affects the count used for drawing; the setting itself must keep the value it
        // was given.
        EXPECT_EQ((*blur.passes)->nValue, c.stored);
        // Once per setting, and only for a count outside the bounds.
        if (c.stored != c.drawn) {
            const std::string setting = blur.setting;
            // The log line takes the two halves as separate arguments. For "DOF/BlurPasses" the
            // slash is at 3, giving "DOF" and "BlurPasses".
            const size_t slash = setting.find('/');
            lines += testlog::Line(logtext::SettingOutOfBounds, setting.substr(0, slash).c_str(),
                setting.substr(slash + 1).c_str(), text.c_str(), c.drawn, kMinBlurPasses, kMaxBlurPasses);
        }
    }
    EXPECT_EQ(LogText(), lines);
}

INSTANTIATE_TEST_SUITE_P(Counts, BlurPasses,
    testing::Values(BlurCase{0, 0}, BlurCase{1, 1}, BlurCase{2, 2}, BlurCase{3, 3}, BlurCase{10, 10},
        BlurCase{11, 10}, BlurCase{100000, 10}, BlurCase{-1, 0}, BlurCase{-7, 0},
        BlurCase{std::numeric_limits<int32_t>::min(), 0},
        // A count past the integer range reads as its limit; the line shows what the file holds.
        BlurCase{std::numeric_limits<int32_t>::max(), 10, "99999999999"}),
    [](const testing::TestParamInfo<BlurCase>& param) {
        // Widened to 64 bits before the sign is changed, because the negative of the smallest
        // int32_t does not fit in 32 bits. The word "minus_" is used because test names cannot
        // contain a minus sign.
        const int64_t stored = param.param.stored;
        const std::string name = stored < 0 ? "minus_" + std::to_string(-stored) : std::to_string(stored);
        return param.param.text != nullptr ? name + "_stored_as_" + param.param.text : name;
    });

// The expected value is darkness - 0.25 * nightAdd * balance for a positive balance, and plain
// darkness otherwise. Neither end is limited: 0.25 - 0.25 * 3 * 2 gives -1.25.
struct DarknessCase {
    const char* name;
    float balance;
    float darkness;
    float nightAdd;
    float expected;
};

class NightDarkness : public Passes, public testing::WithParamInterface<DarknessCase> { };

TEST_P(NightDarkness, IsLoweredOnlyByAPositiveBalance)
{
    const DarknessCase& c = GetParam();
    rechost::dayNightBalance = c.balance;
    BloomDarkness->fValue = c.darkness;
    BloomDarknessNightAdd->fValue = c.nightAdd;
    RenderBloom();
    // Index 4 is the darken uniform: the capture, the balance call and the program switch before
    // it make up four events. Adding a call ahead of it in RenderBloom means changing this index
    // here and in the next test.
    const Event& darken = rechost::Events().at(4);
    ASSERT_EQ(darken.call, "emu_CustomShaderUniform");
    ASSERT_EQ(darken.values.size(), 2u);
    EXPECT_EQ(darken.values[0], c.expected);
    EXPECT_EQ(darken.values[1], 1.0f); // chroma
}

INSTANTIATE_TEST_SUITE_P(Balances, NightDarkness,
    testing::Values(DarknessCase{"day", 0.0f, 0.6f, 0.5f, 0.6f},
        DarknessCase{"negative", -1.0f, 0.6f, 0.5f, 0.6f},
        // 0.6 - 0.25 * 0.5 = 0.475, as near as single precision gets from 0.6f.
        DarknessCase{"night", 1.0f, 0.6f, 0.5f, 0.6f - 0.125f},
        DarknessCase{"dusk", 0.5f, 0.6f, 0.5f, 0.6f - 0.0625f},
        DarknessCase{"strong_night_add", 2.0f, 0.25f, 3.0f, -1.25f}),
    [](const testing::TestParamInfo<DarknessCase>& param) { return std::string(param.param.name); });

TEST_F(Passes, BloomDarknessWithTheDefaultsAtFullNightIsAbout0475)
{
    rechost::dayNightBalance = 1.0f;
    RenderBloom();
    // Allows a few units in the last place, since 0.6f - 0.125f need not be the same float as
    // 0.475f.
    EXPECT_FLOAT_EQ(rechost::Events().at(4).values.at(0), 0.475f);
}

TEST_F(Passes, BloomDebugShowsTheBlurredLayerOnBothInputs)
{
    BloomDebug->nValue = 1;
    RenderBloom();
    EXPECT_EQ(rechost::Events(), BloomEvents(2, 0.6f, 65451));
}

// The count drops from 5 to 1 once the first repetition is complete. The next loop check sees 1
// and stops, so one repetition is expected; a count saved before the loop would give five.
TEST_F(Passes, BloomReadsThePassCountBeforeEachRepetition)
{
    BloomBlurPasses->nValue = 5;
    AtCopy(4, [] { BloomBlurPasses->nValue = 1; }); // after the first repetition
    RenderBloom();
    EXPECT_EQ(rechost::Events(), BloomEvents(1));
}

// The vertical half and the second repetition still use 1280 by 720 after the screen has changed,
// so the size is held for the length of the pass.
TEST_F(Passes, BloomReadsTheScreenSizeOncePerPass)
{
    AtCopy(3, [] { rechost::screen = {0, 640, 360}; }); // after the first half of the blur
    RenderBloom();
    EXPECT_EQ(rechost::Events(), BloomEvents(2));
}

TEST_F(Passes, DepthOfFieldReadsThePassCountBeforeEachRepetition)
{
    DofBlurPasses->nValue = 4;
    AtCopy(4, [] { DofBlurPasses->nValue = 1; });
    RenderDepthOfField();
    EXPECT_EQ(rechost::Events(), DofEvents(1));
}

// In contrast to bloom, the new size already shows in the vertical half of the first repetition:
// 1/1280 is followed by 1/360, then 1/640 and 1/360.
TEST_F(Passes, DepthOfFieldReadsTheScreenSizeInEveryRepetition)
{
    AtCopy(3, [] { rechost::screen = {0, 640, 360}; }); // after the first horizontal half
    RenderDepthOfField();
    const auto blur = EffectPrograms.handles.dofBlur;
    const auto dof = EffectPrograms.handles.dof;
    EXPECT_EQ(rechost::Events(),
        Sequence()
            .Capture()
            .Set(blur)
            .Bind(65451)
            .Copy()
            .Uniform(blur, 2, {1.0f / 1280, 0.0f})
            .Quad()
            .Copy()
            .Uniform(blur, 2, {0.0f, 1.0f / 360})
            .Quad()
            .Copy()
            .Uniform(blur, 2, {1.0f / 640, 0.0f})
            .Quad()
            .Copy()
            .Uniform(blur, 2, {0.0f, 1.0f / 360})
            .Quad()
            .Copy()
            .Set(dof)
            .Bind(65450)
            .Unit(33994)
            .Bind(65451)
            .Unit(33995)
            .Bind(65453)
            .Unit(33984)
            .Uniform(dof, 3, {0.3f, 0.05f, 1.0f})
            .Quad()
            .Clear()
            .events);
}

// The first pair is what the settings hold and the second what the shader receives: 8 becomes
// 0.125 and 0.5 becomes 2. A zero setting is passed on as infinity, not replaced.
struct ReduceCase {
    const char* name;
    float mulReduce, minReduce;
    float mulReciprocal, minReciprocal;
};

class FxaaReduces : public Passes, public testing::WithParamInterface<ReduceCase> { };

TEST_P(FxaaReduces, ArePassedAsSinglePrecisionReciprocals)
{
    const ReduceCase& c = GetParam();
    FxaaMulReduce->fValue = c.mulReduce;
    FxaaMinReduce->fValue = c.minReduce;
    RenderFxaa();
    EXPECT_EQ(rechost::Events(), FxaaEvents(1280, 720, c.mulReciprocal, c.minReciprocal));
}

INSTANTIATE_TEST_SUITE_P(Cases, FxaaReduces,
    testing::Values(ReduceCase{"defaults", 8.0f, 128.0f, 0.125f, 0.0078125f},
        ReduceCase{"zero_mul_gives_inf", 0.0f, 128.0f, kInf, 0.0078125f},
        ReduceCase{"zero_min_gives_inf", 8.0f, 0.0f, 0.125f, kInf},
        ReduceCase{"both_zero", 0.0f, 0.0f, kInf, kInf}, ReduceCase{"thirds", 3.0f, 0.5f, 1.0f / 3.0f, 2.0f}),
    [](const testing::TestParamInfo<ReduceCase>& param) { return std::string(param.param.name); });

// Nothing about the size is kept between calls: the second round must use 800 by 600 with no reset
// or reload in between.
TEST_F(Passes, FxaaAndEmbossPickUpANewScreenSizeAtTheNextPass)
{
    RenderFxaa();
    RenderEmboss();
    rechost::screen = {0, 800, 600};
    RenderFxaa();
    RenderEmboss();
    EXPECT_EQ(rechost::Events(),
        Sequence()
            .Add(FxaaEvents())
            .Add(EmbossEvents())
            .Add(FxaaEvents(800, 600))
            .Add(EmbossEvents(800, 600))
            .events);
}

// The fraction is hue / 255, so 51 gives 0.2. Values outside 0 to 255 are neither wrapped nor
// limited: 510 gives 2.0 and -51 gives -0.2.
struct HueCase {
    int32_t hue;
    float fraction;
};

class Hue : public Passes, public testing::WithParamInterface<HueCase> { };

TEST_P(Hue, IsGivenInUnitsOf1Over255)
{
    ColorCorrectionHue->nValue = GetParam().hue;
    RenderColorCorrection();
    EXPECT_EQ(rechost::Events(), ColorCorrectionEvents(GetParam().fraction));
}

INSTANTIATE_TEST_SUITE_P(Values, Hue,
    testing::Values(
        HueCase{0, 0.0f}, HueCase{255, 1.0f}, HueCase{51, 0.2f}, HueCase{-51, -0.2f}, HueCase{510, 2.0f}),
    [](const testing::TestParamInfo<HueCase>& param) {
        return param.param.hue < 0 ? "minus_" + std::to_string(-param.param.hue)
                                   : std::to_string(param.param.hue);
    });

// Four different values are used because three of the defaults are 1.0, and a mix-up among those
// would not show.
TEST_F(Passes, ColorCorrectionPassesItsFourSettingsInOrder)
{
    ColorCorrectionBrightness->fValue = 0.1f;
    ColorCorrectionSaturation->fValue = 0.2f;
    ColorCorrectionContrast->fValue = 0.3f;
    ColorCorrectionGamma->fValue = 0.4f;
    RenderColorCorrection();
    const auto h = EffectPrograms.handles.colorCorrection;
    EXPECT_EQ(rechost::Events(),
        Sequence()
            .Capture()
            .Set(h)
            .Uniform(h, 3, {0.1f, 0.2f, 0.3f, 0.4f})
            .Uniform(h, 4, {0.0f})
            .Quad()
            .Clear()
            .events);
}

TEST_F(Passes, VignetteAndEmbossPassTheirSettingsUnconverted)
{
    VignettePower->fValue = 2.5f;
    VignetteAspect->fValue = 1.75f;
    EmbossPower->fValue = 0.5f;
    EmbossOffset->fValue = 3.0f;
    EmbossAngle->fValue = 45.0f;
    RenderVignette();
    RenderEmboss();
    const auto v = EffectPrograms.handles.vignette;
    const auto e = EffectPrograms.handles.emboss;
    EXPECT_EQ(rechost::Events(),
        Sequence()
            .Capture()
            .Set(v)
            .Uniform(v, 3, {2.5f, 1.75f})
            .Quad()
            .Clear()
            .Capture()
            .Set(e)
            .Uniform(e, 0, {1280.0f, 720.0f})
            .Uniform(e, 3, {0.5f, 3.0f, 45.0f})
            .Quad()
            .Clear()
            .events);
}

// Calls RenderTrails directly, so the closing copy that ComposeFrame makes is absent from the
// expected list.
class TrailsIntensity : public Passes, public testing::WithParamInterface<float> { };

TEST_P(TrailsIntensity, IsPassedAsItsOneComponent)
{
    MiscTrailsIntensity->fValue = GetParam();
    RenderTrails();
    EXPECT_EQ(rechost::Events(), TrailsEvents(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Values, TrailsIntensity, testing::Values(0.0f, 0.3f, 1.0f));

TEST_F(Passes, DepthOfFieldPassesFocusNearAndFar)
{
    DofFocusDistance->fValue = 0.7f;
    DofNear->fValue = 0.1f;
    DofFar->fValue = 0.9f;
    // Zero blur passes keep the list short. The lookup below counts from the end, so it does not
    // depend on this number.
    DofBlurPasses->nValue = 0;
    RenderDepthOfField();
    const std::vector<Event>& events = rechost::Events();
    // Stops the test before the subtraction below, which is unsigned and would wrap round on a
    // short list. The uniform is fifth from the end because the quad and the clear after it make
    // up four events.
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(events[events.size() - 5], rechost::Uniform(EffectPrograms.handles.dof, 3, {0.7f, 0.1f, 0.9f}));
}

} // namespace
