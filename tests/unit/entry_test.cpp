/*
 * Runs the mod's load function with its log sent to a fresh temporary folder, then reads the log
 * back.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_aml.h"
#include "log_lines.h"
#include "modframe/log.h"
#include "modframe/modinfo.h"
#include "test_files.h"

namespace {

TEST(OnModLoad, StartsTheLogWithTheTitleAndKeepsTheIdentity)
{
    const std::string folder = testfiles::MakeTempFolder();
    fake_aml::SetLogFolder(folder.c_str());
    const ModInfo* before = __GetModInfo();
    OnModLoad();
    EXPECT_EQ(__GetModInfo(), before);
    const std::string log = testfiles::ReadFile(folder + kLogFileName);
    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(log.rfind(testlog::Title(), 0), 0u) << log;
}

} // namespace
