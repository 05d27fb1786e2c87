#pragma once

#include "plist/Value.hpp"
#include "settings/ResourcePaths.hpp"
#include "settings_window/model/BundleIdList.hpp"
#include "settings_window/model/SettingsIdentifiers.hpp"
#include "support/LocalDates.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace veltrane::settings_window {

// What a settings control holds while the window is open. The widgets write every change of the
// user's into these at once; saving and the export read them back.

struct CheckboxModel {
    bool checked = false;
};

// Text fields, path fields and multi-line texts.
struct TextModel {
    std::string text;
};

// Holds the loaded number as it is, even outside the range or beyond 32 bits, so that a save
// writes back what the user did not step.
class StepperModel {
public:
    StepperModel(std::int64_t value, StepperRange range) : value_(value), range_(range) {}

    std::int64_t value() const { return value_; }
    const StepperRange& range() const { return range_; }
    // One click: from the value brought into the range, one up (+1) or down (-1), never past an
    // end and never round to the other.
    void step(int direction);
    std::string displayText() const { return std::to_string(value_); }

private:
    std::int64_t value_;
    StepperRange range_;
};

// The daily run time: hours and minutes as the daily-run rule reads them.
class TimeOfDayModel {
public:
    // An absent or empty text shows midnight; one the rule cannot read shows `now` and is kept
    // as it is until the user picks a time, since writing the shown time would start scheduled
    // runs at an hour nobody chose.
    TimeOfDayModel(const std::optional<std::string>& loaded, settings::DailyRunTime now);

    settings::DailyRunTime shown() const { return shown_; }
    void pick(settings::DailyRunTime time);
    // "HH:mm" in ASCII digits whatever the locale; an unread loaded text unchanged.
    std::string savedText() const;

private:
    settings::DailyRunTime shown_;
    std::optional<std::string> unreadable_;
};

// A date picked by its day in the Mac's time zone; the time of day it had stays.
class CalendarDateModel {
public:
    CalendarDateModel(plist::Date value, std::string timeZone)
        : value_(value), timeZone_(std::move(timeZone)) {}

    plist::Date value() const { return value_; }
    LocalDateTime local() const;
    void pickDay(int year, int month, int day);

private:
    plist::Date value_;
    std::string timeZone_;
};

using ControlModel = std::variant<CheckboxModel, StepperModel, TextModel, TimeOfDayModel,
                                  CalendarDateModel, BundleListModel>;

} // namespace veltrane::settings_window
