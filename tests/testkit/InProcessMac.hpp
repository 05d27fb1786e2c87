#pragma once

#include "platform/simulated/SimulatedMac.hpp"
#include "testkit/FakeHttpClient.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace veltrane::testing {

class FakeClock final : public platform::Clock {
public:
    std::chrono::system_clock::time_point now() const override { return now_; }
    void set(std::chrono::system_clock::time_point moment) { now_ = moment; }

private:
    std::chrono::system_clock::time_point now_ =
        std::chrono::sys_days{std::chrono::year{2026} / 7 / 2} + std::chrono::hours(8) +
        std::chrono::minutes(15);
};

// Keeps every entry, in order.
class MemoryLog final : public platform::Log {
public:
    void write(std::string_view entry) override {
        const std::lock_guard lock(mutex_);
        entries_.emplace_back(entry);
    }
    std::vector<std::string> entries() const {
        const std::lock_guard lock(mutex_);
        return entries_;
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// A small simulated Mac in a temporary folder for in-process tests: root (uid 0, /var/root) and
// alice (uid 501, /Users/alice) with their Preferences folders, and a process that runs as
// actingUid. Time, the log and the network are the test's own.
class InProcessMac {
public:
    explicit InProcessMac(uid_t actingUid = 501);

    platform::Platform platform() { return mac_.platformWith(clock, log, http); }
    const std::filesystem::path& root() const { return folder_.path(); }
    std::filesystem::path onHost(std::string_view macPath) const;

    FakeClock clock;
    MemoryLog log;
    FakeHttpClient http;

private:
    TemporaryFolder folder_;
    platform::simulated::SimulatedMac mac_;
};

} // namespace veltrane::testing
