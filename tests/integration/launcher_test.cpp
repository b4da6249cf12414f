// lumenvista-preview as a user runs it: the real libLumenvista.so from a mods folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "log_lines.h"
#include "test_support.h"

namespace {

class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so nothing is created under
        // an empty path.
        ASSERT_FALSE(folder.path().empty());
        std::filesystem::create_directory(mods);
        std::filesystem::create_symlink(LV_MOD, mods + "/libLumenvista.so");
    }

    test::ProgramResult Preview(std::vector<std::string> options) const
    {
        // The program comes first, as in argv. The options are taken by value, so the insertion
        // changes only this copy.
        options.insert(options.begin(), LV_LAUNCHER);
        return test::Run(options, folder);
    }

    // Must stay declared before `mods` and `out`: members are initialised in this order, and both
    // paths are built from it.
    test::Folder folder;
    const std::string mods = folder / "mods";
    const std::string out = folder / "out";
};

TEST_F(Launcher, RunsTheModFromAModsFolder)
{
    const test::ProgramResult result = Preview(
        {"--mods", mods, "--out", out, "--frames", "1", "--size", "16x16", "--no-compare", "--save", "none"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    const std::string logText = test::ReadFile(out + "/morvek.Lumenvista.log");
    const std::string title = testlog::Title();
    // Compares only the start of the log; one shorter than the title simply differs.
    EXPECT_EQ(logText.substr(0, title.size()), title) << logText;
    EXPECT_NE(result.out.find("morvek.Lumenvista.log  the mod's log\n"), std::string::npos) << result.out;
}

TEST_F(Launcher, AMissingModsFolderFails)
{
    const test::ProgramResult result = Preview({"--mods", folder / "absent", "--out", out});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot read the mods folder"), std::string::npos) << result.err;
}

TEST_F(Launcher, WrongOptionsAreAUsageError)
{
    // In turn: two options without their value, an empty value and a stray word. Usage errors exit
    // with 2, while a folder that cannot be read exits with 1.
    for (const std::vector<std::string>& options :
        {std::vector<std::string>{"--frames"}, {"--mods"}, {"--out", ""}, {"extra"}}) {
        const test::ProgramResult result = Preview(options);
        EXPECT_EQ(result.exitCode, 2) << options[0];
        EXPECT_NE(result.err.find("usage: lumenvista-preview"), std::string::npos) << result.err;
    }
}

TEST_F(Launcher, HelpPrintsTheUsage)
{
    const test::ProgramResult result = Preview({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    // Searching backwards from position 0 can match only there, so this asks whether the output
    // starts with the usage line.
    EXPECT_EQ(result.out.rfind("usage: lumenvista-preview ", 0), 0u) << result.out;
}

} // namespace
