#include "service/SimulatedService.hpp"

#include <charconv>
#include <csignal>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

struct Arguments {
    std::filesystem::path root;
    std::uint16_t port = 0;
};

std::optional<Arguments> parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--port" && index + 1 < argc) {
            const std::string_view number = argv[++index];
            const auto [end, error] =
                std::from_chars(number.data(), number.data() + number.size(), arguments.port);
            if (error != std::errc{} || end != number.data() + number.size()) {
                return std::nullopt;
            }
        } else if (arguments.root.empty() && !argument.starts_with('-')) {
            arguments.root = argument;
        } else {
            return std::nullopt;
        }
    }
    if (arguments.root.empty()) {
        return std::nullopt;
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    const auto arguments = parseArguments(argc, argv);
    if (!arguments) {
        std::cerr << "Usage: veltrane-simulated-service ROOT [--port N]\n";
        return 2;
    }
    // Blocked before the service starts its threads, so that they inherit the mask and the
    // signals reach sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        const veltrane::simulated::SimulatedService service(arguments->root, arguments->port);
        std::cout << "Serving https://127.0.0.1:" << service.port() << "/ for "
                  << arguments->root.string() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
    } catch (const std::exception& error) {
        std::cerr << "veltrane-simulated-service: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
