#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_symbol_table.h"
#include "host_lookups.h"

namespace {

std::vector<std::string> RowsOf(HostSubsystem subsystem)
{
    std::vector<std::string> names;
    for (const HostSymbolRow& row : kHostSymbols)
        if (row.subsystem == subsystem) names.emplace_back(row.name);
    return names;
}

// The tests' lists, in the order of the set-up steps, against the mod's own table: a row added,
// dropped or moved in one and not the other shows here.
TEST(HostSymbolTable, EachSubsystemsRowsAreTheTestsListOfItsLookupsInOrder)
{
    const HostSubsystem steps[] = {
        HostSubsystem::Channel, HostSubsystem::Renderer, HostSubsystem::SpeedBlur, HostSubsystem::Menu};
    ASSERT_EQ(std::size(steps), std::size(lookups::kTables));
    for (size_t step = 0; step < std::size(steps); ++step) {
        SCOPED_TRACE(step);
        const std::vector<const char*> listed = lookups::kTables[step].All();
        EXPECT_EQ(RowsOf(steps[step]), std::vector<std::string>(listed.begin(), listed.end()));
    }
}

// Only the speed blur's set-up looks up a second time, once its switch is on: a WhenOn row of
// another subsystem would never be looked up.
TEST(HostSymbolTable, OnlyTheSpeedBlurHasRowsLookedUpWhenItIsOn)
{
    for (const HostSymbolRow& row : kHostSymbols) {
        if (row.need == HostNeed::WhenOn) EXPECT_EQ(row.subsystem, HostSubsystem::SpeedBlur) << row.name;
    }
}

TEST(HostSymbolTable, ARowIsNamedBySubsystemAndField)
{
    EXPECT_STREQ(HostSymbolName(HostSymbol::Renderer_shadowTarget), "shadowTarget");
    EXPECT_STREQ(HostSymbolName(HostSymbol::Menu_Render2dStuff), "_Z13Render2dStuffv");
    EXPECT_STREQ(kHostSymbols[static_cast<size_t>(HostSymbol::SpeedBlur_TheCamera)].field, "TheCamera");
}

} // namespace
