/*
 * Builds the README's markdown table of runtime state keys from runtimeStateKeys, one row per key
 * in tuple order with its name, the property list name of its type and its meaning, and checks the
 * README holds exactly that table under "the runtime state".
 */
#include "settings/RuntimeState.hpp"
#include "testkit/ReadmeTables.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings {
namespace {

std::string runtimeStateTable() {
    std::string table = "| key | type | meaning |\n|---|---|---|\n";
    std::apply(
        [&]<class... T>(const RuntimeKey<T>&... key) {
            ((table += "| `" + std::string(key.name) + "` | " +
                       std::string(testing::plistTypeName<T>()) + " | " + std::string(key.meaning) +
                       " |\n"),
             ...);
        },
        runtimeStateKeys);
    return table;
}

TEST(RuntimeStateReadme, TheReadmeTableIsTheStates) {
    EXPECT_TRUE(testing::readmeHoldsTable("the runtime state", runtimeStateTable()));
}

} // namespace
} // namespace veltrane::settings
