#include "agent/AboutTexts.hpp"

#include "plist/Codec.hpp"
#include "testkit/InProcessMac.hpp"

#include <gtest/gtest.h>

namespace veltrane::agent {
namespace {

const std::string bundle = "/Applications/Veltrane.app";

void writeInfo(const testing::InProcessMac& mac, const std::string& bundlePath,
               const plist::Dictionary& info) {
    testing::writeFile(mac.onHost(bundlePath + "/Contents/Info.plist"),
                       plist::writeXml(plist::Value(info)));
}

TEST(AboutTexts, ReadTheBundleAndItsApplicationsAnew) {
    const struct {
        const char* name;
        plist::Dictionary info;
        bool withNudge;
        AboutTexts texts;
    } cases[] = {
        {"everything there",
         {{"CFBundleName", std::string("Veltrane")},
          {"CFBundleDisplayName", std::string("Veltrane Agent")},
          {"CFBundleShortVersionString", std::string("1.4.2")}},
         true,
         {"Veltrane", "Version 1.4.2", "Nudge 2.0.12", "IBM Notifier 3.2.1"}},
        {"a display name only, a name of another type",
         {{"CFBundleName", std::int64_t{7}}, {"CFBundleDisplayName", std::string("Dorvik Agent")}},
         false,
         {"Dorvik Agent", "Version ", "Nudge Not found", "IBM Notifier 3.2.1"}},
        {"no names", {}, false, {"Veltrane", "Version ", "Nudge Not found", "IBM Notifier 3.2.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::InProcessMac mac;
        writeInfo(mac, bundle, c.info);
        writeInfo(mac, bundle + "/Contents/Resources/Veltrane Notifier.app",
                  {{"CFBundleShortVersionString", std::string("3.2.1")}});
        if (c.withNudge) {
            writeInfo(mac, bundle + "/Contents/Resources/Nudge.app",
                      {{"CFBundleShortVersionString", std::string("2.0.12")}});
        }
        EXPECT_EQ(aboutTexts(mac.platform()), c.texts);
    }
}

} // namespace
} // namespace veltrane::agent
