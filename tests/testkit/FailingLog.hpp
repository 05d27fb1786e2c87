#pragma once

#include "platform/Platform.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

namespace veltrane::testing {

// A log that throws "the log is full" at each entry that begins with `failsAt`, and hands the
// others to the Mac's log: work that logs throws where the test wants it to.
class FailingLog final : public platform::Log {
public:
    FailingLog(platform::Log& kept, std::string failsAt)
        : kept_(kept), failsAt_(std::move(failsAt)) {}

    void write(std::string_view entry) override {
        if (entry.starts_with(failsAt_)) {
            throw std::runtime_error("the log is full");
        }
        kept_.write(entry);
    }

    // The Mac with this log in place of its own.
    platform::Platform on(const platform::Platform& mac) {
        return {mac.paths, mac.users, mac.machine, mac.processes, mac.http, *this, mac.clock};
    }

private:
    platform::Log& kept_;
    std::string failsAt_;
};

} // namespace veltrane::testing
