#include "agent/LaunchAgentTexts.hpp"

namespace veltrane::agent {
namespace {

constexpr std::string_view prologue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                      "<plist version=\"1.0\">\n"
                                      "<dict>\n";

std::string xmlText(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The one entry of SMAuthorizedClients: code of the application's identifier signed by `team`.
std::string authorizedClient(std::string_view team) {
    return "<string>identifier \"com.dorvik.veltrane\" and certificate leaf[subject.OU] = \"" +
           xmlText(team) + "\"</string>\n";
}

} // namespace

std::string standardLaunchAgentPlistXML(std::string_view executablePath, std::string_view team) {
    return std::string(prologue) +
           "\t<key>Label</key>\n"
           "\t<string>com.dorvik.veltrane</string>\n"
           "\t<key>ProgramArguments</key>\n"
           "\t<array>\n"
           "\t\t<string>" +
           xmlText(executablePath) +
           "</string>\n"
           "\t</array>\n"
           "\t<key>RunAtLoad</key>\n"
           "\t<true/>\n"
           "\t<key>StartInterval</key>\n"
           "\t<integer>10</integer>\n"
           "\t<key>LimitLoadToSessionType</key>\n"
           "\t<string>Aqua</string>\n"
           "\t<key>SMAuthorizedClients</key>\n"
           "\t<array>\n"
           "\t\t" +
           authorizedClient(team) +
           "\t</array>\n"
           "</dict>\n"
           "</plist>";
}

std::string headlessLaunchAgentPlistXML(std::string_view executablePath, std::string_view team,
                                        int hour, int minute) {
    return std::string(prologue) +
           "    <key>Label</key>\n"
           "    <string>com.dorvik.veltrane.headless</string>\n"
           "\n"
           "    <key>ProgramArguments</key>\n"
           "    <array>\n"
           "        <string>" +
           xmlText(executablePath) +
           "</string>\n"
           "        <string>--check-for-updates</string>\n"
           "    </array>\n"
           "\n"
           "    <key>RunAtLoad</key>\n"
           "    <true/>\n"
           "\n"
           "    <key>StartCalendarInterval</key>\n"
           "    <dict>\n"
           "        <key>Hour</key>\n"
           "        <integer>" +
           std::to_string(hour) +
           "</integer>\n"
           "        <key>Minute</key>\n"
           "        <integer>" +
           std::to_string(minute) +
           "</integer>\n"
           "    </dict>\n"
           "\n"
           "    <key>LimitLoadToSessionType</key>\n"
           "    <string>Aqua</string>\n"
           "\n"
           "    <key>SMAuthorizedClients</key>\n"
           "    <array>\n"
           "        " +
           authorizedClient(team) +
           "    </array>\n"
           "</dict>\n"
           "</plist>";
}

} // namespace veltrane::agent
