/*
 * Holds the state logic of the settings window's stepper, time-of-day and calendar-date controls.
 * Dates convert between plist dates, which count seconds from the plist reference date, and
 * Moments, which count milliseconds from the Unix epoch. The time model keeps the loaded text
 * until a time is picked. The calendar model keeps the time of day and changes only the local day.
 */
#include "settings_window/model/ControlModels.hpp"

#include "plist/DateConversion.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace veltrane::settings_window {
namespace {

// Through milliseconds rather than the system clock, whose range ends in 1677 and 2262: a date
// picker shows any four-digit year.
Moment momentOfDate(plist::Date date) {
    const auto reference = std::chrono::duration<double>(plist::referenceDateSinceEpoch).count();
    // The seconds since the reference plus the reference's offset from the epoch, times 1000 and
    // rounded, give epoch milliseconds.
    return Moment(
        std::chrono::milliseconds(std::llround((date.secondsSinceReference + reference) * 1000)));
}

plist::Date dateOfMoment(Moment moment) {
    const auto reference = std::chrono::duration<double>(plist::referenceDateSinceEpoch).count();
    return plist::Date{std::chrono::duration<double>(moment.time_since_epoch()).count() -
                       reference};
}

} // namespace

void StepperModel::step(int direction) {
    // A value loaded outside the range is clamped first: with range 0..10, a step of -1 from 50
    // gives 9, not 49 clamped back to 10.
    const auto from = std::clamp(value_, range_.minimum, range_.maximum);
    value_ = std::clamp(from + direction, range_.minimum, range_.maximum);
}

TimeOfDayModel::TimeOfDayModel(const std::optional<std::string>& loaded) : loaded_(loaded) {
    settings::MainSettings holder;
    holder.dailyRunTime = loaded;
    // The loaded text goes into parseDailyRunTime through a MainSettings holder; absent or
    // unreadable text shows no time and is kept for saving.
    shown_ = settings::parseDailyRunTime({holder});
    keepsLoaded_ = !shown_;
}

void TimeOfDayModel::pick(settings::DailyRunTime time) {
    shown_ = time;
    keepsLoaded_ = false;
}

std::optional<std::string> TimeOfDayModel::savedText() const {
    if (keepsLoaded_) {
        return loaded_;
    }
    // Eight bytes hold "HH:mm" and the terminator for any two-digit hour and minute.
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", shown_->hour, shown_->minute);
    return text;
}

std::optional<LocalDateTime> CalendarDateModel::local() const {
    auto local = localDateTimeOf(momentOfDate(value_.value_or(start_)), timeZone_);
    return local ? std::optional(*local) : std::nullopt;
}

void CalendarDateModel::pickDay(int year, int month, int day) {
    auto picked = local();
    if (!picked) {
        return;
    }
    picked->year = year;
    picked->month = month;
    picked->day = day;
    // Both the outer and the inner optional must hold for value_ to change; otherwise the pick is
    // ignored.
    if (const auto moment = momentOfLocalTime(*picked, timeZone_); moment && *moment) {
        value_ = dateOfMoment(**moment);
    }
}

} // namespace veltrane::settings_window
