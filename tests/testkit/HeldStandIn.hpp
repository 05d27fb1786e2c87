#pragma once

#include <filesystem>
#include <string_view>

namespace veltrane::testing {

// While it lives, or until it is released, each call of the stand-in `tool` (its name: "pkgbuild")
// on the Mac whose root is given waits once it is recorded, as a tool that hangs until the test
// lets it go. A test asserts what must not have happened yet while it holds the tool, and times no
// step against a limit. A call the tool's time limit stops meanwhile ends as a hung tool's does;
// one still held after the tests' patience goes on, so that a step that waits for it (a fault)
// ends and fails what the test asserts next.
class HeldStandIn {
public:
    HeldStandIn(const std::filesystem::path& root, std::string_view tool);
    ~HeldStandIn();
    HeldStandIn(const HeldStandIn&) = delete;
    HeldStandIn& operator=(const HeldStandIn&) = delete;

    // The calls waiting go on, and later calls do not wait.
    void release();

private:
    std::filesystem::path hold_;
};

} // namespace veltrane::testing
