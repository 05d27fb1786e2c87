#include "testkit/UpToDateMac.hpp"

#include "settings/DefaultSettings.hpp"
#include "testkit/UpdateInfoReplies.hpp"

namespace veltrane::testing {

UpToDateMac::UpToDateMac() : settings(settings::defaultSettings(plist::Date{0})) {
    using namespace std::chrono;
    serviceNames(mac.http, "15.1", sys_days{year{2026} / 6 / 1});
    settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
}

} // namespace veltrane::testing
