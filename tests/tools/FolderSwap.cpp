#include "FolderSwap.hpp"

#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace veltrane::testing {
namespace {

struct Swap {
    std::string prefix;
    std::filesystem::path target;
};

std::mutex swapMutex;
std::optional<Swap> nextSwap;

void swapIfAsked(int folder, const char* path) {
    const std::lock_guard lock(swapMutex);
    if (!nextSwap ||
        !std::filesystem::path(path).filename().string().starts_with(nextSwap->prefix)) {
        return;
    }
    const auto swap = *std::exchange(nextSwap, std::nullopt);
    const auto aside = std::string(path) + ".moved";
    if (::renameat(folder, path, folder, aside.c_str()) == 0) {
        ::symlinkat(swap.target.c_str(), folder, path);
    }
}

} // namespace

void swapNextFolderForLink(std::string prefix, std::filesystem::path target) {
    const std::lock_guard lock(swapMutex);
    nextSwap = Swap{std::move(prefix), std::move(target)};
}

} // namespace veltrane::testing

// Both reach the system call itself, and swap afterwards when asked.
extern "C" int mkdirat(int folder, const char* path, mode_t mode) noexcept {
    const auto made = static_cast<int>(::syscall(SYS_mkdirat, folder, path, mode));
    if (made == 0) {
        veltrane::testing::swapIfAsked(folder, path);
    }
    return made;
}

extern "C" int mkdir(const char* path, mode_t mode) noexcept {
    return mkdirat(AT_FDCWD, path, mode);
}
