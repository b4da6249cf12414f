/*
 * Checks the log writers by reading back the file they produce in a temporary folder made for each
 * test. A test opens the log, writes through the plain, info, error and once writers, and compares
 * the whole text, so an extra line fails too. The once writers remember texts across openings
 * within the process, so the tests use different once texts from one another. Process exit and two
 * writers at the same time are also covered.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_aml.h"
#include "modframe/log.h"
#include "unit/late_exit.h"
#include "unit/test_files.h"

namespace {

class LogFile : public testing::Test {
protected:
    void SetUp() override
    {
        folder = testfiles::MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        fake_aml::SetLogFolder(folder.c_str());
    }
    std::string Contents() const { return testfiles::ReadFile(folder + kLogFileName); }
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::string folder;
};

TEST_F(LogFile, EachWriterWritesOneFlushedLineWithItsPrefix)
{
    OpenLog(kLogFileName);
    // Opening already creates the file, empty, before any line is written.
    EXPECT_EQ(Contents(), "");
    Log("plain %d", 1);
    LogInfo("info %s", "two");
    LogError("error %.1f", 3.0);
    // Read while the file is still open: every line is on disk at once.
    EXPECT_EQ(Contents(), "plain 1\n[INFO]: info two\n[ERROR]: error 3.0\n");
}

TEST_F(LogFile, OpeningAgainReplacesTheOldLog)
{
    OpenLog(kLogFileName);
    Log("first run");
    OpenLog(kLogFileName);
    Log("second run");
    EXPECT_EQ(Contents(), "second run\n");
}

TEST_F(LogFile, OnceWritersWriteEachTextOnce)
{
    OpenLog(kLogFileName);
    // What is remembered is the finished text, not the format: the repeated 1 is dropped, while 2
    // gives a new line.
    LogErrorOnce("once-a %d", 1);
    LogErrorOnce("once-a %d", 1);
    LogErrorOnce("once-a %d", 2);
    LogInfoOnce("once-b %s", "x");
    LogInfoOnce("once-b %s", "x");
    EXPECT_EQ(Contents(), "[ERROR]: once-a 1\n[ERROR]: once-a 2\n[INFO]: once-b x\n");
}

// The log as the render thread finds it while the game process exits: open, and still knowing
// what it wrote once.
void LogWhileExiting()
{
    // Already written by the parent before the fork, so the child must drop it. If the record of
    // texts were destroyed at exit, this line would appear twice.
    LogErrorOnce("once before the exit");
    LogErrorOnce("once after the exit");
    LogInfo("a line after the exit");
}

TEST_F(LogFile, StaysWholeWhileTheProcessExits)
{
    OpenLog(kLogFileName);
    LogErrorOnce("once before the exit");
    const int status = ExitThenRun(LogWhileExiting);
    // A crash in the late work would end the child by a signal, which WIFEXITED tells apart from a
    // normal exit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Contents(),
        "[ERROR]: once before the exit\n[ERROR]: once after the exit\n[INFO]: a line after the exit\n");
}

TEST_F(LogFile, OnceKeyIsCutAt1023CharactersButTheLineIsWhole)
{
    OpenLog(kLogFileName);
    // Both texts share these 1023 characters and differ only after them. Their keys are therefore
    // equal and the second is dropped, though the first is written with its full tail.
    const std::string head(1023, 'k');
    const std::string first = head + "-tail-one";
    LogInfoOnce("%s", first.c_str());
    LogInfoOnce("%s", (head + "-tail-two").c_str());
    EXPECT_EQ(Contents(), "[INFO]: " + first + "\n");
}

TEST_F(LogFile, WithoutAFileNothingIsWrittenAndOnceTextsStayUsed)
{
    // Real folders whose path with the file name passes 255 characters: no log at all, and never
    // a file at the cut path (which would lie in `outer`, named by the first letters of `inner`).
    const std::string outer = folder + std::string(200, 'a') + "/";
    const std::string inner = outer + std::string(60, 'b') + "/";
    // Made one level at a time, because mkdir does not create parent folders.
    ASSERT_EQ(mkdir(outer.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(inner.c_str(), 0755), 0);
    fake_aml::SetLogFolder(inner.c_str());
    OpenLog(kLogFileName);
    Log("lost");
    // Nothing can be written, yet the text counts as used, so the same call after the log opens
    // adds no line.
    LogErrorOnce("met before the file %d", 7);
    const std::string full = inner + kLogFileName;
    EXPECT_FALSE(testfiles::Exists(full));
    // Looks for the file that a path cut to 255 characters would have created.
    EXPECT_FALSE(testfiles::Exists(full.substr(0, 255)));

    fake_aml::SetLogFolder(folder.c_str());
    OpenLog(kLogFileName);
    LogErrorOnce("met before the file %d", 7);
    Log("after");
    EXPECT_EQ(Contents(), "after\n");
}

TEST_F(LogFile, TwoThreadsNeverInterleaveLinesNorLogAOnceTextTwice)
{
    OpenLog(kLogFileName);
    constexpr int kLines = 2000;
    constexpr int kOnceTexts = 200;
    auto writer = [](char tag) {
        const std::string body(40, tag);
        for (int i = 0; i < kLines; ++i) {
            LogInfo("%s %d", body.c_str(), i);
            // Both threads race to log the same 200 texts, and each text must end up with a single
            // line whichever thread comes first.
            if (i < kOnceTexts) LogErrorOnce("shared %d", i);
        }
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();

    int plain = 0;
    std::vector<int> onceSeen(kOnceTexts, 0);
    for (const std::string& line : Lines(Contents())) {
        int n = -1;
        char body[64] = {};
        // sscanf ignores whatever follows the number, so the line is also rebuilt and compared
        // whole. Otherwise a line with another thread's text stuck to its end would pass.
        if (sscanf(line.c_str(), "[ERROR]: shared %d", &n) == 1 &&
            line == "[ERROR]: shared " + std::to_string(n)) {
            ASSERT_GE(n, 0);
            ASSERT_LT(n, kOnceTexts);
            ++onceSeen[n];
            continue;
        }
        ASSERT_EQ(sscanf(line.c_str(), "[INFO]: %63s %d", body, &n), 2) << line;
        const std::string text(body);
        ASSERT_TRUE(text == std::string(40, 'a') || text == std::string(40, 'b')) << line;
        ASSERT_EQ(line, "[INFO]: " + text + " " + std::to_string(n));
        ++plain;
    }
    // Two threads with 2000 lines each make 4000; fewer would mean lines were lost.
    EXPECT_EQ(plain, 2 * kLines);
    for (int seen : onceSeen) EXPECT_EQ(seen, 1);
}

} // namespace
