/*
 * Checks how one stage's text is cut out of a shader file and how a whole file becomes a host
 * program. Each test writes files into the "shaders" folder of a temporary data folder, calls
 * ReadShaderSection or CompileEffectShader, and compares the returned text, the complete log and
 * the events the recording host saw. Failures are expected as null plus exact log lines, so a
 * surplus message fails a test just as a missing one does. The data folder is a setting of the
 * fake loader that outlives a test, so the fixture sets it before and resets it after each one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_aml.h"
#include "log_lines.h"
#include "recording_host.h"
#include "renderer/shader_files.h"
#include "unit/renderer_support.h"

namespace {

using renderertest::RendererTest;

class ShaderFiles : public RendererTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: it makes the temporary folder that is used as the
        // data folder on the next line.
        RendererTest::SetUp();
        UseDataFolder(folder);
    }
    void TearDown() override
    {
        // Back to the current directory, so that a later test does not read from this test's
        // folder.
        fake_aml::SetDataFolder("./");
        RendererTest::TearDown();
    }
    // The path must end in a slash, because "shaders" is appended to it directly. The result of
    // mkdir is not checked; a folder that already exists does no harm.
    void UseDataFolder(const std::string& dataFolder)
    {
        mkdir((dataFolder + "shaders").c_str(), 0700);
        fake_aml::SetDataFolder(dataFolder.c_str());
        dataFolderText = dataFolder;
    }
    void Write(const std::string& name, const std::string& content)
    {
        testfiles::WriteFile(dataFolderText + "shaders/" + name, content);
    }
    // The host keeps the texts for the life of the process; so do the tests.
    static const char* Keep(const char* text)
    {
        // The static vector keeps each returned pointer reachable until the process ends, and
        // nothing frees the texts. A null result may be passed too and comes back unchanged.
        static std::vector<const char*> kept;
        kept.push_back(text);
        return text;
    }

    // Where Write puts its files. It can differ from the inherited folder, which stays the log
    // folder when a test moves the data folder elsewhere.
    std::string dataFolderText;
};

// One file content with the text and log expected for one stage. A missing text means null, which
// differs from an empty string: a start tag directly followed by its end tag gives "".
struct SectionCase {
    const char* name;
    std::string content;
    ShaderStage stage;
    std::optional<std::string> text; // none: null
    std::string log;
};

class SectionReading : public ShaderFiles, public testing::WithParamInterface<SectionCase> { };

TEST_P(SectionReading, CutsTheStageOutOfTheFile)
{
    const SectionCase& c = GetParam();
    Write("case.glsl", c.content);
    const char* text = Keep(ReadShaderSection("case.glsl", c.stage).text);
    if (c.text) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), *c.text);
    } else {
        EXPECT_EQ(text, nullptr);
    }
    // The whole log is compared, so a successful read must log nothing.
    EXPECT_EQ(LogText(), c.log);
    EXPECT_TRUE(rechost::Events().empty()); // reading gives the host nothing
}

// The cut runs from right after the start tag to right before the end tag, so the line breaks
// around each stage belong to the expected text.
const std::string kBothStages = "FRAGMENT_START\nvoid main() { gl_FragColor = vec4(1.0); }\nFRAGMENT_END\n"
                                "VERTEX_START\nvoid main() { gl_Position = vec4(0.0); }\nVERTEX_END\n";

// The first start tag counts, wherever it stands, and the end tag is searched for only behind it:
// "x VERTEX_START y VERTEX_END z" gives " y ", while an end tag in front of the start tag is
// reported as missing. Contents with a NUL need their length spelled out, since a string built
// from a plain literal would stop there: the first one has 12 + 1 + 2 + 1 + 2 + 1 + 10 = 29
// characters.
INSTANTIATE_TEST_SUITE_P(Cases, SectionReading,
    testing::Values(SectionCase{"fragment_first_gives_fragment", kBothStages, ShaderStage::Fragment,
                        "\nvoid main() { gl_FragColor = vec4(1.0); }\n", ""},
        SectionCase{"fragment_first_gives_vertex", kBothStages, ShaderStage::Vertex,
            "\nvoid main() { gl_Position = vec4(0.0); }\n", ""},
        SectionCase{"end_tag_only_before_start", "VERTEX_END\nVERTEX_START\nvoid main() {}\n",
            ShaderStage::Vertex, std::nullopt,
            testlog::Line(logtext::ShaderTagMissing, "VERTEX_END", "vertex", "case.glsl")},
        SectionCase{"fragment_end_missing", "FRAGMENT_START\nvoid main() {}\n", ShaderStage::Fragment,
            std::nullopt, testlog::Line(logtext::ShaderTagMissing, "FRAGMENT_END", "fragment", "case.glsl")},
        SectionCase{"start_tag_inside_comment",
            "// VERTEX_START opens the stage\nVERTEX_START\nv\nVERTEX_END\n", ShaderStage::Vertex,
            " opens the stage\nVERTEX_START\nv\n", ""},
        SectionCase{"empty_file_fragment", "", ShaderStage::Fragment, std::nullopt,
            testlog::Line(logtext::ShaderTagMissing, "FRAGMENT_START", "fragment", "case.glsl")},
        SectionCase{"empty_file_vertex", "", ShaderStage::Vertex, std::nullopt,
            testlog::Line(logtext::ShaderTagMissing, "VERTEX_START", "vertex", "case.glsl")},
        SectionCase{"no_tags_fragment", "void main() {}\n", ShaderStage::Fragment, std::nullopt,
            testlog::Line(logtext::ShaderTagMissing, "FRAGMENT_START", "fragment", "case.glsl")},
        SectionCase{"no_tags_vertex", "void main() {}\n", ShaderStage::Vertex, std::nullopt,
            testlog::Line(logtext::ShaderTagMissing, "VERTEX_START", "vertex", "case.glsl")},
        SectionCase{"empty_section", "VERTEX_STARTVERTEX_END", ShaderStage::Vertex, "", ""},
        SectionCase{
            "line_break_after_tag_kept", "VERTEX_START\r\nv\nVERTEX_END", ShaderStage::Vertex, "\r\nv\n", ""},
        SectionCase{"tag_mid_line", "x VERTEX_START y VERTEX_END z", ShaderStage::Vertex, " y ", ""},
        // The text ends at a NUL, so the end tag after one inside the section is not found.
        SectionCase{"nul_inside_section_hides_its_end_tag",
            std::string("VERTEX_START\nab\0cd\nVERTEX_END", 29), ShaderStage::Vertex, std::nullopt,
            testlog::Line(logtext::ShaderTagMissing, "VERTEX_END", "vertex", "case.glsl")},
        SectionCase{"nul_in_a_later_section_leaves_an_earlier_one",
            std::string("VERTEX_START\nv\nVERTEX_END\nFRAGMENT_START\nf\0\nFRAGMENT_END", 56),
            ShaderStage::Vertex, "\nv\n", ""},
        SectionCase{"nul_before_tags_hides_them", std::string("x\0VERTEX_START\nv\nVERTEX_END", 27),
            ShaderStage::Vertex, std::nullopt,
            testlog::Line(logtext::ShaderTagMissing, "VERTEX_START", "vertex", "case.glsl")},
        SectionCase{"first_occurrence_counts", "VERTEX_START\na\nVERTEX_END\nVERTEX_START\nb\nVERTEX_END\n",
            ShaderStage::Vertex, "\na\n", ""}),
    [](const testing::TestParamInfo<SectionCase>& param) { return std::string(param.param.name); });

TEST_F(ShaderFiles, AMissingFileIsLoggedByItsNameAndGivesNoText)
{
    EXPECT_EQ(ReadShaderSection("absent.glsl", ShaderStage::Vertex).text, nullptr);
    // One line naming the file without its folder is the entire log.
    EXPECT_EQ(LogText(), testlog::Line(logtext::ShaderFileNotOpened, "absent.glsl"));
}

TEST_F(ShaderFiles, APathOfMoreThan255CharactersCountsAsAFileThatCannotBeOpened)
{
    // data folder + "shaders/" + "a.glsl" is exactly 255 characters; "aa.glsl" makes it 256.
    const size_t fixed = folder.size() + 1 + std::string("shaders/a.glsl").size();
    // Guards the unsigned subtraction below, which would wrap round for a long temporary folder.
    // With a folder of 20 characters fixed is 20 + 1 + 14 = 35, so 220 letters are added and the
    // path to a.glsl comes to 255.
    ASSERT_LT(fixed, 255u);
    const std::string longFolder = folder + std::string(255 - fixed, 'd') + "/";
    mkdir(longFolder.c_str(), 0700);
    UseDataFolder(longFolder);
    ASSERT_EQ((dataFolderText + "shaders/a.glsl").size(), 255u);
    Write("a.glsl", "VERTEX_START\nfits\nVERTEX_END");
    Write("aa.glsl", "VERTEX_START\ntoo long\nVERTEX_END");
    // Shows that the longer file really exists, so the null result below comes from the length of
    // its path.
    ASSERT_TRUE(testfiles::Exists(dataFolderText + "shaders/aa.glsl"));

    const char* fits = Keep(ReadShaderSection("a.glsl", ShaderStage::Vertex).text);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(std::string(fits), "\nfits\n");
    EXPECT_EQ(ReadShaderSection("aa.glsl", ShaderStage::Vertex).text, nullptr);
    EXPECT_EQ(LogText(), testlog::Line(logtext::ShaderFileNotOpened, "aa.glsl"));
}

// A file of exactly `size` bytes holding a vertex section "\nv\n" and filler.
std::string SizedShader(size_t size)
{
    // The section takes 26 bytes, so size must be at least that or the subtraction wraps. The
    // filler follows the end tag and is never part of the returned text.
    const std::string section = "VERTEX_START\nv\nVERTEX_END\n";
    return section + std::string(size - section.size(), 'z');
}

// make puts something at the given path that exists but is not to be accepted as a shader file.
struct UnusableCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};

class UnusableFile : public ShaderFiles, public testing::WithParamInterface<UnusableCase> { };

// A fifo without a writer blocks an ordinary open for reading, and /dev/zero has no end, so the
// reader has to turn such paths away before it waits on them or reads them through.
TEST_P(UnusableFile, IsLoggedAsAFileThatCannotBeOpenedAndGivesNoText)
{
    GetParam().make(dataFolderText + "shaders/case.glsl");
    EXPECT_EQ(ReadShaderSection("case.glsl", ShaderStage::Vertex).text, nullptr);
    EXPECT_EQ(LogText(), testlog::Line(logtext::ShaderFileNotOpened, "case.glsl"));
}

// The size case has 1048577 bytes, one more than the largest accepted file.
INSTANTIATE_TEST_SUITE_P(Cases, UnusableFile,
    testing::Values(UnusableCase{"directory", [](const std::string& path) { mkdir(path.c_str(), 0700); }},
        UnusableCase{"fifo", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
        UnusableCase{"device", [](const std::string& path) { symlink("/dev/zero", path.c_str()); }},
        UnusableCase{"over_one_mebibyte",
            [](const std::string& path) { testfiles::WriteFile(path, SizedShader((1u << 20) + 1)); }}),
    [](const testing::TestParamInfo<UnusableCase>& param) { return std::string(param.param.name); });

// The other side of the size limit: exactly 1048576 bytes are still accepted.
TEST_F(ShaderFiles, AFileOfOneMebibyteIsRead)
{
    Write("case.glsl", SizedShader(1u << 20));
    const char* text = Keep(ReadShaderSection("case.glsl", ShaderStage::Vertex).text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "\nv\n");
    EXPECT_EQ(LogText(), "");
}

TEST_F(ShaderFiles, CompileHandsTheFragmentTextFirstAndReturnsTheHostsHandle)
{
    Write("both.glsl", kBothStages);
    const CustomShaderHandle handle = CompileEffectShader("both.glsl");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(rechost::RecordOf(handle).program, 100); // the first handle the recording host made
    // Comparing the complete event list shows that both texts reach the host in a single call,
    // fragment before vertex.
    EXPECT_EQ(rechost::Events(),
        std::vector<rechost::Event>{rechost::Create("\nvoid main() { gl_FragColor = vec4(1.0); }\n",
            "\nvoid main() { gl_Position = vec4(0.0); }\n")});
    EXPECT_EQ(LogText(), testlog::Line(logtext::Compiling, "both.glsl"));
}

// A file that lacks at least one usable stage, or no file at all, with the log that compiling it
// leaves.
struct MissingCase {
    const char* name;
    std::optional<std::string> content; // none: no file
    std::string log;
};

class CompileWithoutAText : public ShaderFiles, public testing::WithParamInterface<MissingCase> { };

// A host program needs both texts, so one missing stage is enough to return null before the host
// is asked for anything.
TEST_P(CompileWithoutAText, LeavesTheProgramAbsentWithoutAskingTheHost)
{
    const MissingCase& c = GetParam();
    if (c.content) Write("part.glsl", *c.content);
    EXPECT_EQ(CompileEffectShader("part.glsl"), nullptr);
    EXPECT_TRUE(rechost::Events().empty());
    EXPECT_EQ(LogText(), c.log);
}

// Both stages are tried even when the first one fails, which is why a missing file is logged twice
// and an empty file reports its fragment tag and then its vertex tag. With only the fragment end
// tag gone, the vertex stage is still found and adds no line.
INSTANTIATE_TEST_SUITE_P(Cases, CompileWithoutAText,
    testing::Values(MissingCase{"no_file", std::nullopt,
                        testlog::Line(logtext::Compiling, "part.glsl") +
                            testlog::Line(logtext::ShaderFileNotOpened, "part.glsl") +
                            testlog::Line(logtext::ShaderFileNotOpened, "part.glsl")},
        MissingCase{"no_vertex_stage", "FRAGMENT_START\nf\nFRAGMENT_END\n",
            testlog::Line(logtext::Compiling, "part.glsl") +
                testlog::Line(logtext::ShaderTagMissing, "VERTEX_START", "vertex", "part.glsl")},
        MissingCase{"no_fragment_end", "FRAGMENT_START\nf\nVERTEX_START\nv\nVERTEX_END\n",
            testlog::Line(logtext::Compiling, "part.glsl") +
                testlog::Line(logtext::ShaderTagMissing, "FRAGMENT_END", "fragment", "part.glsl")},
        MissingCase{"empty_file", "",
            testlog::Line(logtext::Compiling, "part.glsl") +
                testlog::Line(logtext::ShaderTagMissing, "FRAGMENT_START", "fragment", "part.glsl") +
                testlog::Line(logtext::ShaderTagMissing, "VERTEX_START", "vertex", "part.glsl")}),
    [](const testing::TestParamInfo<MissingCase>& param) { return std::string(param.param.name); });

} // namespace
