#include "testkit/StandInCalls.hpp"

#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace veltrane::testing {
namespace {

const std::string callsLog = "/private/var/db/stand-ins/calls.log";

} // namespace

bool StandInCall::mentions(std::string_view text) const {
    const auto holds = [&](const std::string& part) {
        return part.find(text) != std::string::npos;
    };
    return holds(tool) || std::ranges::any_of(arguments, holds);
}

void PrintTo(const StandInCall& call, std::ostream* out) {
    *out << nlohmann::json{{"uid", call.uid}, {"tool", call.tool}, {"arguments", call.arguments}}
                .dump();
}

StandInCall callByThisProcess(std::string tool, std::vector<std::string> arguments) {
    return {::getuid(), std::move(tool), std::move(arguments)};
}

std::vector<StandInCall> standInCalls(const MacUnderTest& mac) {
    auto text = mac.file(callsLog).value_or("");
    text.erase(text.find_last_of('\n') + 1); // npos + 1: no line has ended yet
    std::istringstream lines(text);
    std::vector<StandInCall> calls;
    for (std::string line; std::getline(lines, line);) {
        const auto call = nlohmann::json::parse(line);
        calls.push_back({call.at("uid").get<uid_t>(), call.at("tool").get<std::string>(),
                         call.at("arguments").get<std::vector<std::string>>()});
    }
    return calls;
}

bool standInCalled(const MacUnderTest& mac, const std::function<bool(const StandInCall&)>& matches,
                   std::chrono::milliseconds limit) {
    return waitUntil([&] { return std::ranges::any_of(standInCalls(mac), matches); }, limit);
}

bool standInCalled(const MacUnderTest& mac, const StandInCall& call,
                   std::chrono::milliseconds limit) {
    return standInCalled(
        mac, [&](const StandInCall& made) { return made == call; }, limit);
}

bool anyMentions(const std::vector<StandInCall>& calls, std::string_view text) {
    return std::ranges::any_of(calls, [&](const StandInCall& call) { return call.mentions(text); });
}

void forgetStandInCalls(const MacUnderTest& mac) {
    writeFile(mac.onHost(callsLog), "");
}

} // namespace veltrane::testing
