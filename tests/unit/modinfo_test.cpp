/*
 * Pins down how the ModInfo constructor fills its fixed-size texts and four version parts, and
 * also checks the mod's own record and timeGetTime. FreshRecord gives the constructor zeroed
 * memory, and a second Make on the same object shows which bytes and parts a new record leaves as
 * they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "modframe/modinfo.h"

namespace {

// A record in zeroed storage, as the loader's static one is.
struct FreshRecord {
    // The zeros matter: parts that the version text does not reach are expected to read 0. The
    // alignment is needed to construct a ModInfo in plain bytes.
    alignas(ModInfo) unsigned char storage[sizeof(ModInfo)] = {};
    ModInfo* Make(const char* id, const char* name, const char* version, const char* author)
    {
        // Constructs in place, so a second call writes over the first record without clearing it.
        // No destructor is run.
        return new (storage) ModInfo(id, name, version, author);
    }
};

struct VersionCase {
    const char* text;
    uint16_t parts[4];
};

class VersionParsing : public testing::TestWithParam<VersionCase> { };

TEST_P(VersionParsing, ReadsUpToFourDottedNumbers)
{
    const VersionCase& c = GetParam();
    FreshRecord record;
    const ModInfo* info = record.Make("id", "name", c.text, "author");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(info->versionParts[i], c.parts[i]) << c.text << " part " << i + 1;
}

// Reading ends at the first character that does not fit: "12beta" gives 12, "3.x" gives 3 and
// "beta" gives 0.
INSTANTIATE_TEST_SUITE_P(Versions, VersionParsing,
    testing::Values(VersionCase{"1.2", {1, 2, 0, 0}}, VersionCase{"4.5.6", {4, 5, 6, 0}},
        VersionCase{"1.2.3.4", {1, 2, 3, 4}}, VersionCase{"7", {7, 0, 0, 0}},
        VersionCase{"12beta", {12, 0, 0, 0}}, VersionCase{"beta", {0, 0, 0, 0}},
        VersionCase{"3.x", {3, 0, 0, 0}}));

TEST(ModInfoRecord, SingleNumberKeepsThePartThatWasThere)
{
    FreshRecord record;
    record.Make("id", "name", "1.9", "author");
    // "1.9" leaves 1 and 9 behind. "5" has no dot, so only the first part is replaced and the 9
    // stays.
    const ModInfo* again = record.Make("id", "name", "5", "author");
    EXPECT_EQ(again->versionParts[0], 5);
    EXPECT_EQ(again->versionParts[1], 9);
    EXPECT_EQ(again->versionParts[2], 0);
    EXPECT_EQ(again->versionParts[3], 0);
}

TEST(ModInfoRecord, CutsLongTextsAndStillEndsInZero)
{
    const std::string longText(100, 'N');
    const std::string longVersion = "10.20.30.40-" + std::string(40, 'x');
    FreshRecord record;
    const ModInfo* info =
        record.Make(longText.c_str(), longText.c_str(), longVersion.c_str(), longText.c_str());
    EXPECT_EQ(std::string(info->idText), std::string(47, 'n'));
    EXPECT_EQ(std::string(info->nameText), std::string(47, 'N'));
    EXPECT_EQ(std::string(info->authorText), std::string(47, 'N'));
    // The version keeps 23 characters and a zero. Its numbers take up the first 11, so the cut
    // does not touch them.
    EXPECT_EQ(std::string(info->versionText), longVersion.substr(0, 23));
    EXPECT_EQ(info->idText[47], '\0');
    EXPECT_EQ(info->versionText[23], '\0');
    EXPECT_EQ(info->versionParts[3], 40);
}

TEST(ModInfoRecord, LowersOnlyTheIdAndOnlyAsciiCapitals)
{
    FreshRecord record;
    // The signs @ and [ are the ASCII neighbours of A and Z, so a range that is off by one would
    // change them.
    const ModInfo* info = record.Make("Morvek.Lumen-VISTA_09[@]\xC4", "Lumen Vista", "1.0", "Morvek");
    EXPECT_STREQ(info->idText, "morvek.lumen-vista_09[@]\xC4");
    EXPECT_STREQ(info->nameText, "Lumen Vista");
    EXPECT_STREQ(info->authorText, "Morvek");
}

TEST(ModInfoRecord, BytesBehindTheTerminatorKeepWhatTheyHeld)
{
    FreshRecord record;
    record.Make("abcdefgh", "n", "1", "a");
    const ModInfo* info = record.Make("xy", "n", "1", "a");
    // "xy" and its zero replace three bytes; "defgh" and the old zero remain, nine bytes in all.
    EXPECT_EQ(std::memcmp(info->idText, "xy\0defgh", 9), 0);
}

TEST(ModIdentity, IsTheMorvekRecordAndIcfgStaysNull)
{
    const ModInfo* info = __GetModInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info, modinfo);
    EXPECT_STREQ(info->idText, "morvek.lumenvista");
    EXPECT_STREQ(info->nameText, "Lumenvista");
    EXPECT_STREQ(info->versionText, "1.2");
    EXPECT_STREQ(info->authorText, "morvek");
    EXPECT_EQ(info->versionParts[0], 1);
    EXPECT_EQ(info->versionParts[1], 2);
    EXPECT_EQ(icfg, nullptr);
}

TEST(TimeGetTime, FollowsTheMonotonicClockInMilliseconds)
{
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<uint32_t>(t.tv_sec) * 1000u + static_cast<uint32_t>(t.tv_nsec / 1000000);
    };
    // The value must lie between two readings. With 1000, 1003 and 1004 the check is 3 <= 4; a
    // value below the first reading would wrap to a huge difference and fail.
    const uint32_t before = now();
    const uint32_t value = timeGetTime();
    const uint32_t after = now();
    // Unsigned differences stay right across the 49.7-day wrap.
    EXPECT_LE(value - before, after - before);
}

} // namespace
