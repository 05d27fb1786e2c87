// Writes the bundle's deployment configuration before the bundle is signed:
//   veltrane-make-deployment DEPLOYMENT-PLIST PASSWORD-FILE [DEPLOYMENT-FILE]
// DEPLOYMENT-PLIST gets the items of DEPLOYMENT-FILE, a property list checked as the program reads
// them, and the archives' pass phrase that PASSWORD-FILE holds. A file that does not fit fails
// naming each key at fault and what is wrong; no value is ever printed, as the service key is a
// secret, and every line printed is plain text, whatever the file's keys hold.
#include "plist/Codec.hpp"
#include "settings/DeploymentConfiguration.hpp"
#include "support/LogText.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

std::optional<std::string> readAll(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return in ? std::optional(content.str()) : std::nullopt;
}

void say(const std::string& line) {
    std::cerr << veltrane::asOneLogLine("veltrane-make-deployment: " + line) << '\n';
}

int fail(const std::string& why) {
    say(why);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: veltrane-make-deployment DEPLOYMENT-PLIST PASSWORD-FILE "
                     "[DEPLOYMENT-FILE]\n";
        return 2;
    }
    // A build that fails here leaves no configuration of an earlier one in the bundle.
    std::error_code ignored;
    std::filesystem::remove(argv[1], ignored);
    auto password = readAll(argv[2]);
    while (password && !password->empty() &&
           (password->back() == '\n' || password->back() == '\r')) {
        password->pop_back();
    }
    if (!password || password->empty()) {
        return fail("the pass phrase could not be read");
    }
    veltrane::plist::Dictionary deployment;
    if (argc == 4) {
        const auto text = readAll(argv[3]);
        if (!text) {
            return fail(std::string(argv[3]) + " could not be read");
        }
        auto given = veltrane::plist::parseDictionary(*text, veltrane::plist::ValueText::withheld);
        if (!given) {
            return fail(std::string(argv[3]) +
                        " is not a property list of one dictionary: " + given.error().message);
        }
        const auto problems = veltrane::settings::deploymentProblems(*given);
        if (!problems.empty()) {
            for (const auto& problem : problems) {
                say(std::string(argv[3]) + ": " + problem);
            }
            return 1;
        }
        deployment = std::move(*given);
    }
    deployment.insert_or_assign("ArchivePassword", std::move(*password));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << veltrane::plist::writeXml(deployment);
    out.close();
    return out ? 0 : fail(std::string(argv[1]) + " could not be written");
}
