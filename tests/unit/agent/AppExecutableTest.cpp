/*
 * Checks how the executable's name is found for a bundle: the `CFBundleExecutable` string in
 * `Contents/Info.plist` when it is non-empty text, else the bundle folder's name without its
 * extension, else a fixed name when the path has no folder name. Each case gets a fresh in-process
 * Mac, with an Info.plist written under the bundle only when the case has one. The second test
 * shows that `appExecutablePath` puts that name under the running bundle's `Contents/MacOS` and
 * that it reads the Info.plist again on each call.
 */
#include "agent/AppExecutable.hpp"

#include "plist/Codec.hpp"
#include "testkit/InProcessMac.hpp"

#include <gtest/gtest.h>

namespace veltrane::agent {
namespace {

// Builds Info.plist XML whose `CFBundleExecutable` holds whatever value is passed, so the cases
// can put a name, an empty string or an integer there.
std::string infoPlist(plist::Value executable) {
    return plist::writeXml(plist::Value(plist::Dictionary{
        {"CFBundleIdentifier", std::string("com.dorvik.veltrane")},
        {"CFBundleExecutable", std::move(executable)},
    }));
}

TEST(AppExecutable, TheBundleNamesItsExecutableElseItsFolderDoes) {
    const struct {
        const char* name;
        std::string bundle;
        std::optional<std::string> infoPlist; // none: the bundle has none
        std::string executable;
    } cases[] = {
        {"the declared name", "/Applications/Acme Updates.app",
         infoPlist(std::string("Veltrane Agent")), "Veltrane Agent"},
        {"an empty declared name", "/Applications/Acme Updates.app", infoPlist(std::string()),
         "Acme Updates"},
        {"a declared name that is no text", "/Applications/Acme Updates.app",
         infoPlist(std::int64_t{7}), "Acme Updates"},
        {"an Info.plist that does not read", "/Applications/Acme Updates.app", "<plist>",
         "Acme Updates"},
        {"no Info.plist", "/Applications/Acme Updates.app", std::nullopt, "Acme Updates"},
        {"a folder without extension", "/Applications/Acme", std::nullopt, "Acme"},
        {"a path ending in a slash", "/Applications/Acme.app/", std::nullopt, "Acme"},
        {"no folder name", "/", std::nullopt, "Veltrane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::InProcessMac mac;
        // Only cases with text get a file; the "does not read" case writes a bare `<plist>` that
        // fails to parse, and the name then falls back to the folder.
        if (c.infoPlist) {
            testing::writeFile(mac.onHost(c.bundle + "/Contents/Info.plist"), *c.infoPlist);
        }
        // For "/Applications/Acme.app/" the trailing slash is ignored and the extension dropped,
        // giving "Acme"; "/" leaves no folder name at all.
        EXPECT_EQ(bundleExecutableName(mac.platform(), c.bundle), c.executable);
    }
}

TEST(AppExecutable, TheExecutableLiesInTheRunningBundle) {
    testing::InProcessMac mac;
    // No Info.plist exists yet, so the name comes from the running bundle's folder.
    EXPECT_EQ(appExecutablePath(mac.platform()),
              "/Applications/Veltrane.app/Contents/MacOS/Veltrane");
    // Once a declared name is written, the same call returns it, so nothing from the first call is
    // kept.
    testing::writeFile(mac.onHost("/Applications/Veltrane.app/Contents/Info.plist"),
                       infoPlist(std::string("Veltrane Agent")));
    EXPECT_EQ(appExecutablePath(mac.platform()),
              "/Applications/Veltrane.app/Contents/MacOS/Veltrane Agent");
}

} // namespace
} // namespace veltrane::agent
