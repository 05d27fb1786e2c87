#include "testkit/MacWithStandIns.hpp"

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace veltrane::testing {
namespace {

const std::string standIns = "/private/var/db/stand-ins";

} // namespace

MacWithStandIns::MacWithStandIns(RunAs as, std::vector<std::string> options)
    : made_(std::move(options)),
      mac_(made_.root(), "/Applications/Veltrane.app", as == RunAs::Root ? 0 : made_.userUid()),
      network_(made_.onHost("/etc/ssl/cert.pem")) {}

void MacWithStandIns::answer(std::string_view tool, std::string_view key,
                             std::string_view standardOutput, std::string_view standardError,
                             int status) const {
    const auto folder = onHost(standIns + "/" + std::string(tool));
    const auto base = std::string(key);
    writeFile(folder / (base + ".stdout"), std::string(standardOutput));
    writeFile(folder / (base + ".stderr"), std::string(standardError));
    writeFile(folder / (base + ".status"), std::to_string(status));
}

std::vector<StandInCall> MacWithStandIns::calls() const {
    std::istringstream text(readText(onHost(standIns + "/calls.log")));
    std::vector<StandInCall> calls;
    for (std::string line; std::getline(text, line);) {
        const auto call = nlohmann::json::parse(line);
        calls.push_back({call.at("uid").get<uid_t>(), call.at("tool").get<std::string>(),
                         call.at("arguments").get<std::vector<std::string>>()});
    }
    return calls;
}

std::vector<StandInCall> MacWithStandIns::callsOnceThereAre(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto made = calls();
    while (made.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        made = calls();
    }
    return made;
}

StandInCall callByThisProcess(std::string tool, std::vector<std::string> arguments) {
    return {::getuid(), std::move(tool), std::move(arguments)};
}

} // namespace veltrane::testing
