// Feeds arbitrary bytes as every date and time text the program reads: the runtime state's
// internet date-times (with and without a fraction), the service's release date, the command
// line's suppression date and the settings' daily run time. None may crash or hang, and what each
// accepts must be a date or time of its range that reads back the same.
#include "cli/SuppressionDate.hpp"
#include "engine/Enforcement.hpp"
#include "settings/MainSettings.hpp"
#include "settings/ResourcePaths.hpp"
#include "support/InternetDateTime.hpp"
#include "support/LocalDates.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace veltrane;

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// ICU is there: every call that needs it has its answer.
template <class T> const T& answer(const Expected<T>& result) {
    require(result.hasValue());
    return *result;
}

void internetDateTimes(std::string_view text) {
    for (const bool fraction : {false, true}) {
        const auto moment = answer(parseInternetDateTime(text, fraction));
        if (!moment) {
            continue;
        }
        require(hasFourDigitYear(*moment));
        const auto again =
            answer(parseInternetDateTime(formatInternetDateTime(*moment, fraction), fraction));
        require(again && (fraction ? *again == *moment
                                   : *again == std::chrono::floor<std::chrono::seconds>(*moment)));
    }
}

void releaseDate(std::string_view text) {
    const auto release = answer(engine::parseReleaseDate(text));
    require(!release || hasFourDigitYear(*release));
    for (const std::int64_t days : {0, 5, -3'700'001, 3'700'001}) {
        const auto enforcement = answer(engine::computeEnforcement(text, days, Moment{}));
        require(!enforcement.enforcementDate ||
                answer(parseInternetDateTime(*enforcement.enforcementDate, false)));
    }
}

// Zones without a switch at midnight, where 00:00:01 exists on every day.
void suppressionDate(std::string_view text) {
    for (const auto* zone : {"UTC", "Europe/Berlin", "Asia/Tokyo"}) {
        const auto moment = answer(cli::parseSuppressionDate(text, zone));
        if (!moment) {
            continue;
        }
        const auto local = answer(localDateTimeOf(*moment, zone));
        require(local.year >= 2000 && local.year <= 2099 && local.hour == 0 && local.minute == 0 &&
                local.second == 1);
    }
}

void dailyRunTime(std::string_view text) {
    settings::MainSettings main;
    main.dailyRunTime = std::string(text);
    const auto time = settings::parseDailyRunTime({main});
    require(!time ||
            (time->hour >= 0 && time->hour <= 23 && time->minute >= 0 && time->minute <= 59));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    internetDateTimes(text);
    releaseDate(text);
    suppressionDate(text);
    dailyRunTime(text);
    return 0;
}
