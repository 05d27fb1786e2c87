#include "tools/HostPath.hpp"

#include <gtest/gtest.h>

namespace veltrane::tools {
namespace {

TEST(HostPath, APanelsChoiceIsAMacPathOnlyInsideTheMac) {
    const platform::MacPaths simulated("/tmp/mac", "/Applications/Veltrane.app");
    const platform::MacPaths real("/", "/Applications/Veltrane.app");
    const struct {
        const char* name;
        const platform::MacPaths& paths;
        std::string host;
        std::optional<std::string> mac;
    } cases[] = {
        {"inside", simulated, "/tmp/mac/Users/alice/Desktop", "/Users/alice/Desktop"},
        {"with a trailing slash", simulated, "/tmp/mac/Users/alice/", "/Users/alice"},
        {"the root itself", simulated, "/tmp/mac", "/"},
        {"climbing out", simulated, "/tmp/mac/Users/../../etc", std::nullopt},
        {"outside", simulated, "/home/alice", std::nullopt},
        {"a neighbour sharing the prefix", simulated, "/tmp/mac2/x", std::nullopt},
        {"relative", simulated, "Users/alice", std::nullopt},
        {"on a Mac", real, "/Users/alice/Desktop/a b.pkg", "/Users/alice/Desktop/a b.pkg"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(macPathOf(row.paths, row.host), row.mac) << row.name;
    }
}

} // namespace
} // namespace veltrane::tools
