#pragma once

#include "ToolFixture.hpp"
#include "testkit/ChildProcess.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace veltrane::testing {

// What the pkgbuild stand-in put into a package: its payload/ and scripts/ folders, unpacked
// with their modes into a folder of the test's own.
class PackageContents {
public:
    explicit PackageContents(const std::filesystem::path& package) {
        ChildProcess tar(
            {.argv = {"/bin/tar", "-xpf", package.string(), "-C", folder_.path().string()}});
        EXPECT_EQ(tar.waitFor(patience), 0) << package;
    }

    std::filesystem::path operator/(std::string_view inside) const {
        return folder_.path() / inside;
    }
    std::string text(std::string_view inside) const { return readText(*this / inside); }
    mode_t mode(std::string_view inside) const { return modeOf(*this / inside); }

private:
    TemporaryFolder folder_;
};

} // namespace veltrane::testing
