#pragma once

#include "ArchiveWriter.hpp"
#include "plist/Codec.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <gtest/gtest.h>

namespace veltrane::testing {

inline const std::string resources = "/Applications/Veltrane.app/Contents/Resources";

// The archives' pass phrase as the Mac's bundle holds it.
inline std::string bundlePassword(const MacWithStandIns& mac) {
    const auto deployment = plist::parse(readText(mac.onHost(resources + "/Deployment.plist")));
    return plist::valueOf<std::string>(*deployment->as<plist::Dictionary>(), "ArchivePassword")
        .value_or("");
}

// Puts an archive of the entries in place of the bundle's resource `name`.
inline void replaceBundleArchive(const MacWithStandIns& mac, const std::string& name,
                                 const std::vector<archives::ArchiveEntry>& entries,
                                 const std::string& password) {
    ASSERT_TRUE(archives::writeArchive(mac.onHost(resources + "/" + name), entries, password));
}

} // namespace veltrane::testing
