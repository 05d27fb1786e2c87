// The composition root: builds the Platform of the Mac the executable runs on and hands it to the
// process entry, with the two hooks that need the bundle's shared library.
#include "AgentLibraryLoader.hpp"
#include "DetachedSelfUpdate.hpp"
#include "cli/ProcessEntry.hpp"
#include "platform/simulated/SimulatedMac.hpp"

#include <iostream>
#include <optional>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace veltrane;
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto mac =
        error ? nullptr : platform::simulated::SimulatedMac::forExecutable(executable, ::getuid());
    std::optional<platform::Platform> platform;
    if (mac) {
        platform.emplace(mac->platform());
    }
    const cli::EntryHooks hooks{
        .startAgent =
            [&] {
                const auto library = entry::AgentLibrary::load(executable);
                if (!library) {
                    std::cerr << "❌ The menu-bar agent cannot start: " << library.error().message
                              << '\n';
                    return 1;
                }
                const entry::AgentStart start{&*platform, argc, argv};
                return library->runAgent()(&start);
            },
        .checkForNewAppVersion =
            [&] { entry::startDetachedSelfUpdateCheck(*platform, executable, argc, argv); },
    };
    return cli::runProcessEntry(arguments, platform ? &*platform : nullptr, hooks, std::cout,
                                std::cerr);
}
