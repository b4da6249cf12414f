#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_aml.h"
#include "modframe/log.h"
#include "modframe/log_texts.h"
#include "test_files.h"
#include "unit/late_exit.h"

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

// The README's table of the log and the mod's table of lines list the same lines.
namespace readme {

// The first cell of every row of the table under "## The log".
std::vector<std::string> LogTableCells()
{
    std::istringstream in(testfiles::ReadFile(LV_README));
    std::vector<std::string> cells;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## The log";
        if (!inSection || line.rfind("| ", 0) != 0 || line.rfind("| line |", 0) == 0 ||
            line.rfind("|---", 0) == 0)
            continue;
        cells.push_back(line.substr(2, line.find(" |", 2) - 2));
    }
    return cells;
}

// The literal pieces of a line's prefix and format, split at each conversion; the format's
// trailing newline is the README's "then an empty line".
std::vector<std::string> Pieces(const logtext::LogLine& line)
{
    std::string text = std::string(line.prefix) + line.format;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// The cell starts with the line's first piece (behind its backtick) and holds the others in order.
bool Lists(const std::string& cell, const logtext::LogLine& line)
{
    const std::vector<std::string> pieces = Pieces(line);
    if (cell.rfind("`" + pieces[0], 0) != 0) return false;
    size_t at = 1 + pieces[0].size();
    for (size_t i = 1; i < pieces.size(); ++i) {
        at = cell.find(pieces[i], at);
        if (at == std::string::npos) return false;
        at += pieces[i].size();
    }
    return true;
}

TEST(LogTable, TheReadmeListsEveryLineTheModWritesAndNoOther)
{
    const std::vector<std::string> cells = LogTableCells();
    ASSERT_FALSE(cells.empty());
    for (const logtext::LogLine& line : logtext::kAllLines) {
        // The driver's message is the one line with no text of its own.
        if (std::string(line.format) == "%s") continue;
        bool listed = false;
        for (const std::string& cell : cells) listed |= Lists(cell, line);
        EXPECT_TRUE(listed) << line.id << ": " << line.prefix << line.format;
    }
    for (const std::string& cell : cells) {
        if (cell.rfind("`", 0) != 0) continue; // a line described, not quoted
        bool known = false;
        for (const logtext::LogLine& line : logtext::kAllLines)
            known |= std::string(line.format) != "%s" && Lists(cell, line);
        EXPECT_TRUE(known) << "the README lists a line the mod does not write: " << cell;
    }
}

} // namespace readme

} // namespace
