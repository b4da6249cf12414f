/*
 * Checks how the effects' shader programs are made, and how they are set up when the host first
 * selects them, against a recording host and a recording GL. The first half drives
 * OnSetAltRenderTarget over small shader files in a temporary folder and compares the exact list
 * of host events. The second half passes handles to OnShaderSelected and compares the GL calls.
 * Both halves share the global EffectPrograms: its created flag, its handles and the range of GL
 * names, which is fixed at a selection once the programs are created and named.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fake_aml.h"
#include "host/hook_table.h"
#include "host/render_channel.h"
#include "log_lines.h"
#include "recording_gl.h"
#include "recording_host.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"
#include "unit/renderer_support.h"

namespace {

using rechost::Event;
using rechost::Sequence;
using renderertest::RendererTest;

// The order matters: programs are created in it and the recording host names them from 100 up, so
// grading is 100, fxaa 101, bloom 104 and trails 110. The tests below rely on these numbers.
const char* const kFiles[] = {"grading.glsl", "fxaa.glsl", "colorCorrection.glsl", "vignette.glsl",
    "bloom.glsl", "bloom_blur.glsl", "bloom_darken.glsl", "DOF.glsl", "DOF_blur.glsl", "emboss.glsl",
    "trails.glsl"};

void HostSetAltRenderTarget(int a, int b)
{
    // Recorded in the same list as the render packets, so a test sees that the host's own function
    // runs before CreateTargets is queued.
    rechost::Events().push_back(rechost::Call("emu_SetAltRenderTarget", {a, b}));
}

// The host's shader select, as the GL list sees it: the program of the handle it was given.
void HostShaderSelect(void* handleAddress)
{
    // The argument is the address of a handle, not the handle, and the name is read at the moment
    // of the call.
    const int32_t program = ShaderRecordOf(*static_cast<CustomShaderHandle*>(handleAddress))->program;
    recgl::Calls().push_back({"host shader select", {program}});
}

class EffectProgramsTest : public RendererTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines after it build their paths from the base's
        // folder.
        RendererTest::SetUp();
        mkdir((folder + "shaders").c_str(), 0700);
        fake_aml::SetDataFolder(folder.c_str());
        for (const char* file : kFiles) {
            // Each file's text names the file, so a program built from the wrong one shows in the
            // create event. The line break after a START marker belongs to the source:
            // grading.glsl gives "\ngrading.glsl fragment\n".
            testfiles::WriteFile(folder + "shaders/" + file,
                std::string("FRAGMENT_START\n") + file + " fragment\nFRAGMENT_END\nVERTEX_START\n" + file +
                    " vertex\nVERTEX_END\n");
        }
        Hooks.oldSetAltRenderTarget = HostSetAltRenderTarget;
        Hooks.oldShaderSelect = HostShaderSelect;
    }
    void TearDown() override
    {
        fake_aml::SetDataFolder("./");
        RendererTest::TearDown();
    }
    // Must run before the OnSetAltRenderTarget that makes the programs, because that call reads
    // the files.
    void Remove(const char* file) { std::remove((folder + "shaders/" + file).c_str()); }
};

TEST_F(EffectProgramsTest, TheFirstCallQueuesTheTargetsAndBuildsTheElevenProgramsInOrder)
{
    OnSetAltRenderTarget(3, -4);

    Sequence expected;
    // The host's call comes first, then the packet with the same two numbers, negative ones
    // included, and only then the eleven creations.
    expected.Add(rechost::Call("emu_SetAltRenderTarget", {3, -4})).Add(rechost::Packet(CreateTargets, 3, -4));
    std::string log;
    for (const char* file : kFiles) {
        expected.Add(rechost::Create(
            std::string("\n") + file + " fragment\n", std::string("\n") + file + " vertex\n"));
        log += testlog::Line(logtext::Compiling, file);
    }
    EXPECT_EQ(rechost::Events(), expected.events);
    EXPECT_EQ(LogText(), log);
    EXPECT_TRUE(EffectPrograms.created.load());

    // Handles are listed in the order of kFiles, so a handle stored in the wrong field shows as a
    // wrong name: p.bloom, the fifth, must be 104.
    const EffectProgramHandles& p = EffectPrograms.handles;
    int32_t name = 100;
    for (CustomShaderHandle handle : {p.grading, p.fxaa, p.colorCorrection, p.vignette, p.bloom, p.bloomBlur,
             p.bloomDarken, p.dof, p.dofBlur, p.emboss, p.trails}) {
        // ASSERT, because the record behind the handle is read next.
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(rechost::RecordOf(handle).program, name++);
    }
}

TEST_F(EffectProgramsTest, LaterCallsQueueTheTargetsAgainButCreateNothing)
{
    OnSetAltRenderTarget(1, 2);
    // A copy, not a reference, or the comparison at the end would hold whatever the later calls
    // did.
    const EffectProgramHandles first = EffectPrograms.handles;
    rechost::Events().clear();
    OnSetAltRenderTarget(5, 6);
    OnSetAltRenderTarget(7, 8);
    EXPECT_EQ(rechost::Events(),
        (std::vector<Event>{rechost::Call("emu_SetAltRenderTarget", {5, 6}),
            rechost::Packet(CreateTargets, 5, 6), rechost::Call("emu_SetAltRenderTarget", {7, 8}),
            rechost::Packet(CreateTargets, 7, 8)}));
    EXPECT_EQ(EffectPrograms.handles.grading, first.grading);
    EXPECT_EQ(EffectPrograms.handles.trails, first.trails);
}

TEST_F(EffectProgramsTest, AMissingFileLeavesItsProgramAbsentAndTheOthersAreMade)
{
    Remove("emboss.glsl");
    OnSetAltRenderTarget(0, 0);
    EXPECT_EQ(EffectPrograms.handles.emboss, nullptr);
    EXPECT_NE(EffectPrograms.handles.dofBlur, nullptr);
    EXPECT_NE(EffectPrograms.handles.trails, nullptr);
    int creates = 0;
    // The comparison adds 1 for each create event; eleven files less the removed one leave 10.
    for (const Event& event : rechost::Events()) creates += event.call == "emu_CustomShaderCreate";
    EXPECT_EQ(creates, 10);
    // The four lines must stand next to each other: the not-opened line comes twice for the one
    // file, and the work then goes on with trails.glsl.
    EXPECT_NE(LogText().find(testlog::Line(logtext::Compiling, "emboss.glsl") +
                  testlog::Line(logtext::ShaderFileNotOpened, "emboss.glsl") +
                  testlog::Line(logtext::ShaderFileNotOpened, "emboss.glsl") +
                  testlog::Line(logtext::Compiling, "trails.glsl")),
        std::string::npos)
        << LogText();
}

// The created flag, not a handle, decides whether programs are made. If a null grading handle
// meant "not made yet", the second call here would create the other ten again.
TEST_F(EffectProgramsTest, WithoutTheGradingProgramTheFlagStillKeepsCreationToOnce)
{
    Remove("grading.glsl");
    OnSetAltRenderTarget(0, 0);
    ASSERT_EQ(EffectPrograms.handles.grading, nullptr);
    rechost::Events().clear();
    OnSetAltRenderTarget(0, 0);
    EXPECT_EQ(rechost::Events(),
        (std::vector<Event>{
            rechost::Call("emu_SetAltRenderTarget", {0, 0}), rechost::Packet(CreateTargets)}));
}

// Render-thread side.
class ShaderSelect : public EffectProgramsTest {
protected:
    void SetUp() override
    {
        EffectProgramsTest::SetUp();
        // Fills the handles but leaves the created flag off; tests that need the set-up switch it
        // on themselves.
        renderertest::MakeAllPrograms();
    }
    static void Select(CustomShaderHandle handle)
    {
        // OnShaderSelected takes the address of a handle, as the host's function does, so the
        // value needs a variable to live in during the call.
        CustomShaderHandle stored = handle;
        OnShaderSelected(&stored);
    }
    // The GL calls of the set-up of `program`, each sampler present at `locations` (-1: absent).
    static std::vector<recgl::Call> SetupCalls(int64_t program, const int32_t (&locations)[4])
    {
        // The order is part of what is checked: the host's select first, then each sampler's
        // lookup followed at once by its unit, then the five uniforms in slot order. With no
        // sampler present that makes 1 + 4 + 5 = 10 calls, and each one present adds a
        // glUniform1i.
        const char* samplers[] = {"Diffuse", "BlurTexture", "DepthTexture", "PrevFrameTexture"};
        const int64_t units[] = {0, 10, 11, 12};
        std::vector<recgl::Call> calls = {{"host shader select", {program}}};
        for (int i = 0; i < 4; ++i) {
            calls.push_back({std::string("glGetUniformLocation ") + samplers[i], {program}});
            if (locations[i] != -1) calls.push_back({"glUniform1i", {locations[i], units[i]}});
        }
        for (const char* uniform : {"u_Resolution", "u_texelDelta", "u_Blur", "u_settings", "u_settings1"})
            calls.push_back({std::string("glGetUniformLocation ") + uniform, {program}});
        return calls;
    }
};

// Sharpen's program is made the first frame Sharpen is on, once, and set up at its first
// selection, though the host names it above the others.
TEST_F(ShaderSelect, AProgramMadeAtFirstUseIsMadeOnceAndSetUpAtItsFirstSelection)
{
    // sharpen.glsl is not among kFiles, so the test writes it itself.
    std::ofstream(folder + "shaders/sharpen.glsl", std::ios::binary)
        << "FRAGMENT_START\nsharpen fragment\nFRAGMENT_END\nVERTEX_START\nsharpen vertex\nVERTEX_END\n";
    EffectPrograms.created.store(true);
    rechost::Events().clear();
    EXPECT_FALSE(EffectsOfFrame()[EffectId::Sharpen]);
    EXPECT_TRUE(rechost::Events().empty()); // off: nothing is made
    SharpenEnable->nValue = 1;
    // Two frames with the effect on, yet the list below holds a single creation.
    for (int frame = 0; frame < 2; ++frame) EXPECT_TRUE(EffectsOfFrame()[EffectId::Sharpen]);
    EXPECT_EQ(rechost::Events(),
        Sequence().Add(rechost::Create("\nsharpen fragment\n", "\nsharpen vertex\n")).events);
    const CustomShaderHandle sharpen = EffectPrograms.handles.sharpen;
    ASSERT_NE(sharpen, nullptr);
    // 500 lies well outside 100 to 110, so the set-up that follows cannot come from the range and
    // shows that sharpen is recognised apart from it.
    rechost::RecordOf(sharpen).program = 500;
    Select(EffectPrograms.handles.fxaa); // fixes the range of the others' names
    recgl::Calls().clear();
    Select(sharpen);
    EXPECT_EQ(recgl::Calls(), SetupCalls(500, {-1, -1, -1, -1}));
    SharpenEnable->nValue = 0;
}

// The handles are already filled here; only the created flag is off. Both 101, which would lie in
// the range, and the host's 3 therefore get the host's select alone, and the range stays at -1.
TEST_F(ShaderSelect, BeforeTheProgramsExistEverySelectPassesStraightThrough)
{
    Select(EffectPrograms.handles.fxaa);
    Select(rechost::MakeProgram(3));
    EXPECT_EQ(recgl::Calls(),
        (std::vector<recgl::Call>{{"host shader select", {101}}, {"host shader select", {3}}}));
    EXPECT_EQ(EffectPrograms.idRange.lower, -1);
    EXPECT_EQ(EffectPrograms.idRange.upper, -1);
}

// One GL name and whether selecting a program of that name should run the set-up.
struct RangeCase {
    int32_t program;
    bool setUp;
};

class ShaderSelectRange : public ShaderSelect, public testing::WithParamInterface<RangeCase> { };

TEST_P(ShaderSelectRange, SetsUpOnlyProgramsBetweenGradingAndTrails)
{
    EffectPrograms.created.store(true);
    Select(rechost::MakeProgram(GetParam().program));
    // The selection under test is also the one that fixes the range, and it does so even when its
    // own program, such as 99, lies outside.
    EXPECT_EQ(EffectPrograms.idRange.lower, 100);
    EXPECT_EQ(EffectPrograms.idRange.upper, 110);
    const std::vector<recgl::Call> passedThrough = {{"host shader select", {GetParam().program}}};
    if (GetParam().setUp)
        EXPECT_EQ(recgl::Calls(), SetupCalls(GetParam().program, {-1, -1, -1, -1}));
    else
        EXPECT_EQ(recgl::Calls(), passedThrough);
}

// Both ends count as inside: 100 and 110 are set up, their neighbours 99 and 111 are not. 0 is the
// name of a program that has none yet.
INSTANTIATE_TEST_SUITE_P(Names, ShaderSelectRange,
    testing::Values(RangeCase{99, false}, RangeCase{100, true}, RangeCase{105, true}, RangeCase{110, true},
        RangeCase{111, false}, RangeCase{0, false}),
    [](const testing::TestParamInfo<RangeCase>& param) {
        // Gives each case a readable and unique test name, such as program_99.
        return "program_" + std::to_string(param.param.program);
    });

TEST_F(ShaderSelect, EachSamplerGoesToItsUnitAndEverySlotGetsItsLocation)
{
    EffectPrograms.created.store(true);
    // Nine different locations, so that a swap shows: samplers have 4 to 7, and the uniforms 8 to
    // 12 must land in slots 0 to 4.
    recgl::uniformLocations = {{{110, "Diffuse"}, 4}, {{110, "BlurTexture"}, 5}, {{110, "DepthTexture"}, 6},
        {{110, "PrevFrameTexture"}, 7}, {{110, "u_Resolution"}, 8}, {{110, "u_texelDelta"}, 9},
        {{110, "u_Blur"}, 10}, {{110, "u_settings"}, 11}, {{110, "u_settings1"}, 12}};
    Select(EffectPrograms.handles.trails);
    EXPECT_EQ(recgl::Calls(), SetupCalls(110, {4, 5, 6, 7}));
    const ShaderRecordView& record = rechost::RecordOf(EffectPrograms.handles.trails);
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(record.slots[slot].location, 8 + slot) << slot;
}

// Location 0 is a valid one: Diffuse sits there and still gets its unit, while only -1 means
// absent.
TEST_F(ShaderSelect, UndeclaredSamplersAreSkippedAndUndeclaredUniformsGetMinusOne)
{
    EffectPrograms.created.store(true);
    // A program with no "PrevFrameTexture" and no "DepthTexture", declaring two uniforms.
    recgl::uniformLocations = {{{101, "Diffuse"}, 0}, {{101, "BlurTexture"}, 3}, {{101, "u_texelDelta"}, 1},
        {{101, "u_settings"}, 2}};
    ShaderRecordView& record = rechost::RecordOf(EffectPrograms.handles.fxaa);
    // Filled with a value no lookup returns, so a -1 found afterwards was written by the set-up.
    for (ShaderSlotView& slot : record.slots) slot.location = 0x55;
    Select(EffectPrograms.handles.fxaa);
    EXPECT_EQ(recgl::Calls(), SetupCalls(101, {0, 3, -1, -1}));
    const int32_t locations[] = {record.slots[0].location, record.slots[1].location, record.slots[2].location,
        record.slots[3].location, record.slots[4].location};
    EXPECT_EQ(std::vector<int32_t>(locations, locations + 5), (std::vector<int32_t>{-1, 1, -1, 2, -1}));
}

TEST_F(ShaderSelect, AProgramSelectedTwiceIsSetUpOnce)
{
    EffectPrograms.created.store(true);
    Select(EffectPrograms.handles.bloom);
    Select(EffectPrograms.handles.bloom);
    std::vector<recgl::Call> expected = SetupCalls(104, {-1, -1, -1, -1});
    // The second selection adds the host's select and nothing else.
    expected.push_back({"host shader select", {104}});
    EXPECT_EQ(recgl::Calls(), expected);
}

TEST_F(ShaderSelect, TheRangeComesFromTheProgramsThatExist)
{
    // Made from the files, with the first and the last missing: fxaa is named 100, emboss 108.
    EffectPrograms.handles = {};
    // Nine files remain, so the names run from 100 for fxaa to 108 for emboss.
    Remove("grading.glsl");
    Remove("trails.glsl");
    OnSetAltRenderTarget(0, 0);
    ASSERT_EQ(rechost::RecordOf(EffectPrograms.handles.fxaa).program, 100);
    ASSERT_EQ(rechost::RecordOf(EffectPrograms.handles.emboss).program, 108);

    // One above the last program made; selected first, it fixes the range and is itself passed
    // through.
    Select(rechost::MakeProgram(109));
    Select(EffectPrograms.handles.emboss);
    Select(EffectPrograms.handles.fxaa);
    EXPECT_EQ(EffectPrograms.idRange.lower, 100);
    EXPECT_EQ(EffectPrograms.idRange.upper, 108);
    std::vector<recgl::Call> expected = {{"host shader select", {109}}};
    for (int64_t program : {108, 100}) {
        const std::vector<recgl::Call> setup = SetupCalls(program, {-1, -1, -1, -1});
        expected.insert(expected.end(), setup.begin(), setup.end());
    }
    EXPECT_EQ(recgl::Calls(), expected);
}

// A host that gives each program its GL name only when its render thread runs the create command.
std::vector<CustomShaderHandle> programsToName;
CustomShaderHandle CreateUnnamed(const char*, const char*)
{
    // Name 0 until RunCreateCommands; the handle is kept so that the name can be filled in later.
    programsToName.push_back(rechost::MakeProgram(0));
    return programsToName.back();
}
void RunCreateCommands()
{
    int32_t name = 100;
    // Creation order again, so fxaa, second in the list, becomes 101.
    for (CustomShaderHandle handle : programsToName) rechost::RecordOf(handle).program = name++;
}

TEST_F(ShaderSelect, TheRangeWaitsUntilTheHostHasNamedThePrograms)
{
    // Undoes the programs the fixture made, so that OnSetAltRenderTarget creates them through
    // CreateUnnamed.
    renderertest::ResetPrograms();
    // The list is a global and would keep the handles of an earlier run of this test.
    programsToName.clear();
    RendererHost.emu_CustomShaderCreate = CreateUnnamed;
    OnSetAltRenderTarget(0, 0);
    // The flag is already on while every name is still 0; a range taken now would run from 0 to 0
    // and stay so.
    ASSERT_TRUE(EffectPrograms.created.load());

    // A host program selected while the eleven create commands still wait in the queue.
    Select(rechost::MakeProgram(3));
    EXPECT_EQ(EffectPrograms.idRange.lower, -1);
    EXPECT_EQ(EffectPrograms.idRange.upper, -1);

    RunCreateCommands();
    Select(EffectPrograms.handles.fxaa);
    EXPECT_EQ(EffectPrograms.idRange.lower, 100);
    EXPECT_EQ(EffectPrograms.idRange.upper, 110);
    std::vector<recgl::Call> expected = {{"host shader select", {3}}};
    const std::vector<recgl::Call> setup = SetupCalls(101, {-1, -1, -1, -1});
    expected.insert(expected.end(), setup.begin(), setup.end());
    EXPECT_EQ(recgl::Calls(), expected);
}

using PassOperations = renderertest::RendererTest;

// Uniforms are set out of slot order and with one to four values, so the events show that each
// goes to its own slot: Settings1Slot is 4, ResolutionSlot 0, TexelDeltaSlot 1, SettingsSlot 3.
// The unit is passed as a GL constant, GL_TEXTURE0 (33984) + 12 = 33996, and clearing the program
// means setting a null handle.
TEST_F(PassOperations, GoToTheHostsShaderAndDrawingFunctions)
{
    const CustomShaderHandle program = rechost::MakeProgram(7);
    UseEffectProgram(program);
    SetEffectUniform(program, Settings1Slot, {0.5f});
    SetEffectUniform(program, ResolutionSlot, {1.0f, 2.0f});
    SetEffectUniform(program, TexelDeltaSlot, {1.0f, 2.0f, 3.0f});
    SetEffectUniform(program, SettingsSlot, {1.0f, 2.0f, 3.0f, 4.0f});
    DrawFullscreenQuad();
    SelectTextureUnit(PrevFrameTextureUnit);
    ClearEffectProgram();
    EXPECT_EQ(rechost::Events(),
        Sequence()
            .Set(program)
            .Uniform(program, 4, {0.5f})
            .Uniform(program, 0, {1.0f, 2.0f})
            .Uniform(program, 1, {1.0f, 2.0f, 3.0f})
            .Uniform(program, 3, {1.0f, 2.0f, 3.0f, 4.0f})
            .Add(rechost::Call("emu_glBegin", {5}))
            .Add(rechost::Call("SetTargetCoords", {1}))
            .Add(rechost::Call("emu_glEnd"))
            .Unit(33996)
            .Set(nullptr)
            .events);
}

} // namespace
