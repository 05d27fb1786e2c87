// One runtime-state read-modify-write (lock, read, parse, set LastRun, encode, atomic write, log)
// against libplist doing the same change with a plain read and write.
#include "ScratchMac.hpp"
#include "plist/Codec.hpp"
#include "settings/RuntimeState.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <fcntl.h>
#include <plist/plist.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* runtimeFile = "com.dorvik.veltrane-runtime.plist";

// The state a user's file holds after a few runs; each write replaces LastRun, so the file keeps
// its size from one iteration to the next.
std::string seededState() {
    using veltrane::plist::Dictionary;
    return veltrane::plist::writeXml(Dictionary{
        {"updateAvailable", true},
        {"updateVersion", "15.2"},
        {"daysRemaining", 7},
        {"currentMode", "notify"},
        {"majorReleaseName", "macOS Sequoia"},
        {"EnrollmentDate", "2024-05-01T09:00:00Z"},
        {"LastRun", "2024-05-02T09:00:00Z"},
    });
}

std::string plainRead(const char* file) {
    std::string data;
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        return data;
    }
    data.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        const auto got = ::read(fd, data.data() + done, data.size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    data.resize(done);
    ::close(fd);
    return data;
}

bool plainWrite(const char* file, const char* data, std::size_t size) {
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool whole = ::write(fd, data, size) == static_cast<ssize_t>(size);
    return ::close(fd) == 0 && whole;
}

void runtimeRmw(benchmark::State& state) {
    veltrane::bench::ScratchMac mac;
    const auto file = mac.alicePreferences() / runtimeFile;
    veltrane::testing::writeFile(file, seededState());
    const auto platform = mac.platform();
    const veltrane::settings::RuntimeStateStore store(platform);
    for (auto _ : state) {
        store.writeLastRun("alice");
    }
    if (!store.read("alice").contains("updateVersion")) {
        state.SkipWithError("the runtime state lost its other keys");
    }
}

void libplistRmw(benchmark::State& state) {
    veltrane::bench::ScratchMac mac;
    const auto file = (mac.alicePreferences() / runtimeFile).string();
    veltrane::testing::writeFile(file, seededState());
    for (auto _ : state) {
        const auto data = plainRead(file.c_str());
        plist_t root = nullptr;
        plist_from_xml(data.data(), static_cast<std::uint32_t>(data.size()), &root);
        if (root == nullptr) {
            state.SkipWithError("libplist refused the runtime state");
            break;
        }
        plist_dict_set_item(root, "LastRun", plist_new_string("2024-05-02T09:00:00Z"));
        char* xml = nullptr;
        std::uint32_t length = 0;
        plist_to_xml(root, &xml, &length);
        const bool written = plainWrite(file.c_str(), xml, length);
        benchmark::DoNotOptimize(written);
        plist_to_xml_free(xml);
        plist_free(root);
    }
}

} // namespace

BENCHMARK(runtimeRmw)->Name("runtime_rmw");
BENCHMARK(libplistRmw)->Name("libplist_rmw");
