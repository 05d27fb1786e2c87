#pragma once

#include "settings/DefaultSettings.hpp"
#include "testkit/MacUnderTest.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/StandInAwaitingAnswer.hpp"
#include "testkit/UpdateInfoReplies.hpp"

#include <chrono>

namespace veltrane::testing {

// A simulated Mac on its 15.1 whose agent's checks reach their update reminder, three days before
// the deadline of 15.2, released two days ago, with settings changed by `settings`; the notifier is
// held as a dialog that waits for the person.
struct ReminderDue {
    explicit ReminderDue(const MacUnderTest& mac)
        : service(mac.root()), notifier(mac.root(), "Veltrane Notifier") {
        const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
        service.reply("primary",
                      updateInfoReply("15.2", releaseDateText(today - std::chrono::days(2))));
    }
    // The user's settings that let the check remind: the terms agreed, no enrollment grace
    // period.
    static void settings(settings::AppSettings& settings) {
        settings.Main_Settings.front().termsOfServiceAgreed = true;
        settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
    }

    ServiceUnderTest service;
    StandInAwaitingAnswer notifier;
};

} // namespace veltrane::testing
