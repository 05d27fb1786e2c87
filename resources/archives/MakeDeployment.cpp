// Writes the bundle's deployment configuration and its full PPPC profile before the bundle is
// signed:
//   veltrane-make-deployment DEPLOYMENT-PLIST PASSWORD-FILE PROFILE-TEMPLATE PROFILE
//     [DEPLOYMENT-FILE]
// DEPLOYMENT-PLIST gets the items of DEPLOYMENT-FILE, a property list checked as the program reads
// them, the archives' pass phrase that PASSWORD-FILE holds, and the signing team (the file's, or
// the default one); PROFILE is PROFILE-TEMPLATE with that team in the place of @TeamIdentifier@,
// so that the bundle's profile names the team its LaunchAgents name. A file that does not fit
// fails naming each key at fault and what is wrong; no value is ever printed, as the service key
// is a secret, and every line printed is plain text, whatever the file's keys hold.
#include "platform/Files.hpp"
#include "plist/Codec.hpp"
#include "settings/DeploymentConfiguration.hpp"
#include "support/LogText.hpp"

#include <filesystem>
#include <iostream>

namespace {

std::optional<std::string> readAll(const char* file) {
    auto content = veltrane::platform::readFile(veltrane::platform::FilePath(file));
    return content ? std::optional(std::move(*content)) : std::nullopt;
}

void say(const std::string& line) {
    std::cerr << veltrane::asOneLogLine("veltrane-make-deployment: " + line) << '\n';
}

int fail(const std::string& why) {
    say(why);
    return 1;
}

bool writeFile(const char* file, const std::string& content) {
    return static_cast<bool>(
        veltrane::platform::writeFileAtomically(veltrane::platform::FilePath(file), content));
}

constexpr std::string_view teamPlaceholder = "@TeamIdentifier@";

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: veltrane-make-deployment DEPLOYMENT-PLIST PASSWORD-FILE "
                     "PROFILE-TEMPLATE PROFILE [DEPLOYMENT-FILE]\n";
        return 2;
    }
    const char* const deploymentPlist = argv[1];
    const char* const profile = argv[4];
    // A build that fails here leaves nothing of an earlier one in the bundle.
    std::error_code ignored;
    std::filesystem::remove(deploymentPlist, ignored);
    std::filesystem::remove(profile, ignored);
    auto password = readAll(argv[2]);
    while (password && !password->empty() &&
           (password->back() == '\n' || password->back() == '\r')) {
        password->pop_back();
    }
    if (!password || password->empty()) {
        return fail("the pass phrase could not be read");
    }
    auto profileText = readAll(argv[3]);
    const auto placeholder = profileText ? profileText->find(teamPlaceholder) : std::string::npos;
    if (placeholder == std::string::npos) {
        return fail(std::string(argv[3]) + " could not be read, or holds no " +
                    std::string(teamPlaceholder));
    }
    veltrane::plist::Dictionary deployment;
    if (argc == 6) {
        const char* const file = argv[5];
        const auto text = readAll(file);
        if (!text) {
            return fail(std::string(file) + " could not be read");
        }
        auto given = veltrane::plist::parseDictionary(*text, veltrane::plist::ValueText::withheld);
        if (!given) {
            return fail(std::string(file) +
                        " is not a property list of one dictionary: " + given.error().message);
        }
        const auto problems = veltrane::settings::deploymentProblems(*given);
        if (!problems.empty()) {
            for (const auto& problem : problems) {
                say(std::string(file) + ": " + problem);
            }
            return 1;
        }
        deployment = std::move(*given);
    }
    veltrane::settings::DeploymentConfiguration given;
    given.teamIdentifier = veltrane::plist::valueOf<std::string>(deployment, "TeamIdentifier");
    const auto team = veltrane::settings::signingTeam(given);
    deployment.insert_or_assign("TeamIdentifier", team);
    deployment.insert_or_assign("ArchivePassword", std::move(*password));
    profileText->replace(placeholder, teamPlaceholder.size(), team);
    if (!writeFile(profile, *profileText)) {
        return fail(std::string(profile) + " could not be written");
    }
    return writeFile(deploymentPlist, veltrane::plist::writeXml(deployment))
               ? 0
               : fail(std::string(deploymentPlist) + " could not be written");
}
