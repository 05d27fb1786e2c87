#include "testkit/MacWithStandIns.hpp"

#include <sstream>
#include <unistd.h>

namespace veltrane::testing {
namespace {

const std::string standIns = "/private/var/db/stand-ins";

} // namespace

MacWithStandIns::MacWithStandIns(RunAs as, std::vector<std::string> options)
    : made_(std::move(options)),
      mac_(made_.root(), "/Applications/Veltrane.app", as == RunAs::Root ? 0 : made_.userUid()) {}

void MacWithStandIns::answer(std::string_view tool, std::string_view key,
                             std::string_view standardOutput, std::string_view standardError,
                             int status) const {
    const auto folder = onHost(standIns + "/" + std::string(tool));
    const auto base = std::string(key);
    writeFile(folder / (base + ".stdout"), std::string(standardOutput));
    writeFile(folder / (base + ".stderr"), std::string(standardError));
    writeFile(folder / (base + ".status"), std::to_string(status));
}

std::vector<std::string> MacWithStandIns::calls() const {
    std::istringstream text(readText(onHost(standIns + "/calls.log")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string callerUid() {
    return "uid=" + std::to_string(::getuid()) + " ";
}

} // namespace veltrane::testing
