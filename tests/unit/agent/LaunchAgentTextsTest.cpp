/*
 * Compares the exact XML of the standard and the headless launch agent plists for a given
 * executable and identifier string, down to the whitespace. The standard text indents with tabs
 * and the headless text with four spaces and blank lines, and any change there fails the test. A
 * last test parses both texts back to show that an executable path with XML-special characters
 * survives.
 */
#include "agent/LaunchAgentTexts.hpp"

#include "plist/Codec.hpp"

#include <gtest/gtest.h>

namespace veltrane::agent {
namespace {

// The executable path used in the two exact-text tests.
const std::string executable = "/Applications/Veltrane.app/Contents/MacOS/Veltrane";

// Expects RunAtLoad, a StartInterval of 10, an Aqua-only session, and the identifier string placed
// in the `SMAuthorizedClients` requirement.
TEST(LaunchAgentTexts, TheStandardAgentKeepsTheApplicationRunning) {
    EXPECT_EQ(standardLaunchAgentPlistXML(executable, "K3TW9R7Q2D"),
              R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Label</key>
	<string>com.dorvik.veltrane</string>
	<key>ProgramArguments</key>
	<array>
		<string>/Applications/Veltrane.app/Contents/MacOS/Veltrane</string>
	</array>
	<key>RunAtLoad</key>
	<true/>
	<key>StartInterval</key>
	<integer>10</integer>
	<key>LimitLoadToSessionType</key>
	<string>Aqua</string>
	<key>SMAuthorizedClients</key>
	<array>
		<string>identifier "com.dorvik.veltrane" and certificate leaf[subject.OU] = "K3TW9R7Q2D"</string>
	</array>
</dict>
</plist>)");
}

// Hour 9 and minute 0 become the `StartCalendarInterval` entries; the label gains a `.headless`
// suffix, and a `--check-for-updates` argument follows the executable.
TEST(LaunchAgentTexts, TheHeadlessAgentRunsTheCheckAtTheGivenTime) {
    EXPECT_EQ(headlessLaunchAgentPlistXML(executable, "K3TW9R7Q2D", 9, 0),
              R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>Label</key>
    <string>com.dorvik.veltrane.headless</string>

    <key>ProgramArguments</key>
    <array>
        <string>/Applications/Veltrane.app/Contents/MacOS/Veltrane</string>
        <string>--check-for-updates</string>
    </array>

    <key>RunAtLoad</key>
    <true/>

    <key>StartCalendarInterval</key>
    <dict>
        <key>Hour</key>
        <integer>9</integer>
        <key>Minute</key>
        <integer>0</integer>
    </dict>

    <key>LimitLoadToSessionType</key>
    <string>Aqua</string>

    <key>SMAuthorizedClients</key>
    <array>
        <string>identifier "com.dorvik.veltrane" and certificate leaf[subject.OU] = "K3TW9R7Q2D"</string>
    </array>
</dict>
</plist>)");
}

// The `&` and `<` in the path must be escaped on writing, or the text would not parse or would
// give a different string back.
TEST(LaunchAgentTexts, AnyExecutablePathReadsBackUnchanged) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"standard",
         standardLaunchAgentPlistXML("/Apps/R&D <new>.app/Contents/MacOS/R&D", "K3TW9R7Q2D")},
        {"headless", headlessLaunchAgentPlistXML("/Apps/R&D <new>.app/Contents/MacOS/R&D",
                                                 "K3TW9R7Q2D", 23, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = plist::parse(c.text);
        // Stops the case when parsing fails, since the lines below dereference the result.
        ASSERT_TRUE(parsed) << parsed.error().message;
        const auto& agent = *parsed->as<plist::Dictionary>();
        const auto& arguments = *agent.at("ProgramArguments").as<plist::Array>();
        // The executable is the first entry of `ProgramArguments` in both texts.
        EXPECT_EQ(*arguments.front().as<std::string>(), "/Apps/R&D <new>.app/Contents/MacOS/R&D");
    }
}

} // namespace
} // namespace veltrane::agent
