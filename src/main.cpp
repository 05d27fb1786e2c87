// The composition root: builds the Platform of the Mac the executable runs on and hands it to the
// process entry, with the two hooks that need the bundle's shared library.
#include "AgentLibraryLoader.hpp"
#include "DetachedSelfUpdate.hpp"
#include "cli/ProcessEntry.hpp"
#include "platform/simulated/SimulatedMac.hpp"

#include <iostream>
#include <memory>
#include <optional>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace veltrane;
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    std::unique_ptr<platform::simulated::SimulatedMac> mac;
    std::optional<platform::Platform> platform;
    const auto findMac = [&]() -> Expected<const platform::Platform*> {
        auto found = platform::simulated::SimulatedMac::forRunningExecutable(::getuid());
        if (!found) {
            return found.error();
        }
        mac = std::move(*found);
        if (!mac) {
            return nullptr;
        }
        return &platform.emplace(mac->platform());
    };
    const cli::EntryHooks hooks{
        .startAgent =
            [&] {
                const auto library = entry::AgentLibrary::load(platform->paths);
                if (!library) {
                    std::cerr << "❌ The menu-bar agent cannot start: " << library.error().message
                              << '\n';
                    return 1;
                }
                const entry::AgentStart start{&*platform, argc, argv};
                return library->runAgent()(&start);
            },
        .checkForNewAppVersion =
            [&] { entry::startDetachedSelfUpdateCheck(*platform, argc, argv); },
    };
    return cli::runProcessEntry(arguments, findMac, hooks, std::cout, std::cerr);
}
