#pragma once

#include "platform/Platform.hpp"
#include "platform/simulated/CurlHttpClient.hpp"
#include "platform/simulated/FileLog.hpp"
#include "platform/simulated/RootedProcessRunner.hpp"
#include "platform/simulated/SimulatedMachine.hpp"
#include "platform/simulated/SimulatedUsers.hpp"

#include <memory>

namespace veltrane::platform::simulated {

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::now();
    }
};

// A Mac laid out under a root folder ("/" on a real Mac), and the Platform over it.
class SimulatedMac {
public:
    SimulatedMac(MacPaths paths, uid_t realUid);
    // A Mac whose bundle is only named, not held.
    SimulatedMac(std::filesystem::path root, std::string bundle, uid_t realUid)
        : SimulatedMac(MacPaths(std::move(root), std::move(bundle)), realUid) {}
    SimulatedMac(const SimulatedMac&) = delete;
    SimulatedMac& operator=(const SimulatedMac&) = delete;

    // The Mac the running executable is on, with the bundle it was started from held (found
    // through /proc/self/exe); none when it runs on neither a Mac nor a simulated one; an Error
    // that says why when its bundle cannot be held.
    static Expected<std::unique_ptr<SimulatedMac>> forRunningExecutable(uid_t realUid);

    Platform platform() { return platformWith(clock_, log_, http_); }
    // The same Mac with another clock, log and network, for tests.
    Platform platformWith(const Clock& clock, Log& log, HttpClient& http) {
        return Platform{paths_, users_, machine_, processes_, http, log, clock};
    }

private:
    MacPaths paths_;
    SimulatedUsers users_;
    SimulatedMachine machine_;
    // Before the runner, which may tell a started child's end into it until it is destroyed.
    FileLog log_;
    RootedProcessRunner processes_;
    CurlHttpClient http_;
    SystemClock clock_;
};

} // namespace veltrane::platform::simulated
