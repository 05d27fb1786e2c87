#pragma once

#include "FakePrompts.hpp"
#include "ToolHost.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace veltrane::testing {

// A test of one group of tool actions on a Mac, with a host and prompts of the test's own.
template <class Actions, class Mac = MacWithStandIns> class ToolFixture : public ::testing::Test {
protected:
    ~ToolFixture() override { host.settle(); } // before the actions the jobs use go

    Mac mac;
    platform::Platform platform = mac.platform();
    ToolHost host;
    FakePrompts prompts;
    settings_window::ToolTabContext context = host.context(platform);
    Actions actions{context, prompts};
};

// A file's permission, set-id and sticky bits, not following a link.
inline mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

} // namespace veltrane::testing
