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
    const auto mac = platform::simulated::SimulatedMac::forRunningExecutable(::getuid());
    std::optional<platform::Platform> platform;
    if (mac && *mac) {
        platform.emplace((*mac)->platform());
    }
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
    const auto entryMac = mac ? Expected<const platform::Platform*>(platform ? &*platform : nullptr)
                              : Expected<const platform::Platform*>(mac.error());
    return cli::runProcessEntry(arguments, entryMac, hooks, std::cout, std::cerr);
}
