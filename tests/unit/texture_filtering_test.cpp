/*
 * Drives the renderer's hooks for start-up, texture setup and shader compile failures, with fake
 * host functions installed in the hook table. The fakes for start-up and texture setup append to
 * recgl::Calls(), the same list that receives the recorded GL calls, so one comparison checks
 * arguments and the order of GL and host work. The compile failure fake instead captures the
 * message and the log as it stands at that moment. The fixture must install the fakes before a
 * test calls a hook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/hook_table.h"
#include "log_lines.h"
#include "modframe/gles.h"
#include "recording_gl.h"
#include "renderer/render_thread/texture_filtering.h"
#include "settings/effect_settings.h"
#include "unit/renderer_support.h"

namespace {

// Keeps the address of the caller's pointer, not its value, so a test can tell whether the hook
// handed on the same variable or a copy of it.
char** initArgument = nullptr;
void HostRQInit(char*& data)
{
    initArgument = &data;
    recgl::Calls().push_back({"host rqInit", {}});
}

void HostTextureSetup(uint32_t target, uint32_t value)
{
    recgl::Calls().push_back({"host texture setup", {target, value}});
}

std::vector<std::string> reported;
// The log file's text at the moment the host is called, which shows whether a message was written
// before the host heard of it.
std::string logAtReport;
std::string logPath;
void HostCompileFailed(const char* text)
{
    reported.push_back(text);
    logAtReport = testfiles::ReadFile(logPath);
}

class TextureFiltering : public renderertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        Hooks.oldRQInit = HostRQInit;
        Hooks.oldTextureSetup = HostTextureSetup;
        Hooks.oldShaderCompileFailed = HostCompileFailed;
        // MaxAnisotropy is the renderer's stored limit and recgl::maxAnisotropy is what the
        // recorded query answers. Both are cleared so that no limit carries over from an earlier
        // test.
        MaxAnisotropy = 0.0f;
        recgl::maxAnisotropy = 0.0f;
        reported.clear();
        logPath = folder + kLogFileName;
    }
};

TEST_F(TextureFiltering, RenderInitLogsTheVersionAndReadsTheLargestAnisotropyBeforeTheHost)
{
    recgl::maxAnisotropy = 8.0f;
    char buffer[4] = {};
    char* data = buffer;
    OnRenderInit(data);
    EXPECT_EQ(recgl::Calls(),
        (std::vector<recgl::Call>{{"glGetString", {GL_VERSION}},
            {"glGetFloatv", {GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT}}, {"host rqInit", {}}}));
    EXPECT_EQ(initArgument, &data);
    EXPECT_EQ(MaxAnisotropy, 8.0f);
    EXPECT_EQ(LogText(),
        testlog::Line(logtext::GlesVersion, "OpenGL ES 3.0 recording") +
            testlog::Line(logtext::MaxAnisotropy, 8.0));
}

TEST_F(TextureFiltering, WithoutTheExtensionTheMaximumStaysZero)
{
    char* data = nullptr;
    OnRenderInit(data);
    EXPECT_EQ(MaxAnisotropy, 0.0f);
    EXPECT_EQ(LogText(),
        testlog::Line(logtext::GlesVersion, "OpenGL ES 3.0 recording") +
            testlog::Line(logtext::MaxAnisotropy, 0.0));
}

// The parameter is applied only for GL_TEXTURE_2D with both maximum and setting above 1. A maximum
// of 1.5 with setting 4 qualifies, while a maximum of 1 or a setting of 1 does not.
struct AnisotropyCase {
    const char* name;
    uint32_t target;
    float maximum;
    int32_t setting;
    bool applied;
};

class Anisotropy : public TextureFiltering, public testing::WithParamInterface<AnisotropyCase> { };

TEST_P(Anisotropy, IsAppliedAfterTheHostToTwoDimensionalTexturesOnly)
{
    const AnisotropyCase& c = GetParam();
    MaxAnisotropy = c.maximum;
    MiscAnisotropy->nValue = c.setting;
    OnTextureSetup(c.target, 77);
    std::vector<recgl::Call> expected = {{"host texture setup", {c.target, 77}}};
    if (c.applied)
        expected.push_back({"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, c.setting}});
    // Comparing the whole list also makes a case with applied false fail if an extra GL call
    // appears.
    EXPECT_EQ(recgl::Calls(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Anisotropy,
    testing::Values(AnisotropyCase{"default_level", GL_TEXTURE_2D, 8.0f, 4, true},
        AnisotropyCase{"cube_map", 34067, 8.0f, 4, false},
        AnisotropyCase{"no_extension", GL_TEXTURE_2D, 0.0f, 4, false},
        AnisotropyCase{"maximum_one", GL_TEXTURE_2D, 1.0f, 4, false},
        AnisotropyCase{"maximum_just_above_one", GL_TEXTURE_2D, 1.5f, 4, true},
        AnisotropyCase{"setting_zero", GL_TEXTURE_2D, 8.0f, 0, false},
        AnisotropyCase{"setting_one", GL_TEXTURE_2D, 8.0f, 1, false},
        AnisotropyCase{"setting_two", GL_TEXTURE_2D, 8.0f, 2, true},
        AnisotropyCase{"above_the_maximum_unclamped", GL_TEXTURE_2D, 8.0f, 16, true}),
    [](const testing::TestParamInfo<AnisotropyCase>& param) { return std::string(param.param.name); });

TEST_F(TextureFiltering, CompileFailuresLogTheHeadingOnceAndEveryMessageThenReachTheHost)
{
    const std::string heading = testlog::Line(logtext::CompileFailed);
    OnShaderCompileFailed("0:1: error: 'x' undeclared");
    EXPECT_EQ(logAtReport, heading + "0:1: error: 'x' undeclared\n");
    OnShaderCompileFailed("0:7: error: syntax error");
    EXPECT_EQ(LogText(), heading + "0:1: error: 'x' undeclared\n0:7: error: syntax error\n");
    // The second report saw the finished log, so nothing is written after the host is called.
    EXPECT_EQ(logAtReport, LogText());
    EXPECT_EQ(reported, (std::vector<std::string>{"0:1: error: 'x' undeclared", "0:7: error: syntax error"}));
}

} // namespace
