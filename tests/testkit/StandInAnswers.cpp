#include "testkit/StandInAnswers.hpp"

#include "testkit/TemporaryFolder.hpp"

namespace veltrane::testing {

std::filesystem::path standInAnswers(const std::filesystem::path& root, std::string_view tool) {
    return root / "private/var/db/stand-ins" / tool;
}

void writeStandInAct(const std::filesystem::path& root, std::string_view tool,
                     const std::string& script) {
    const auto act = standInAnswers(root, tool) / "act";
    writeFile(act, script);
    std::filesystem::permissions(act, std::filesystem::perms(0755));
}

} // namespace veltrane::testing
