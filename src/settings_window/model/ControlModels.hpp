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
    // A text the rule cannot read (absent, empty, "25:99") shows no time, as the file gives the
    // agent none, and is written back as it was until the user picks a time: a time written in
    // its place would start scheduled runs at an hour nobody chose.
    explicit TimeOfDayModel(const std::optional<std::string>& loaded);

    // None while the control holds no time.
    std::optional<settings::DailyRunTime> shown() const { return shown_; }
    void pick(settings::DailyRunTime time);
    // "HH:mm" in ASCII digits whatever the locale, or the loaded text as it was.
    std::optional<std::string> savedText() const;

private:
    std::optional<settings::DailyRunTime> shown_;
    std::optional<std::string> loaded_;
    bool keepsLoaded_ = false;
};

// A date picked by its day in the Mac's time zone; the time of day it had stays. An absent date
// shows none and stays absent until the user picks a day, which then has the time of day of
// `start`: a date nobody chose, written by a plain save, would be a deadline long past when Major
// Mode is switched on later.
class CalendarDateModel {
public:
    CalendarDateModel(std::optional<plist::Date> value, plist::Date start, std::string timeZone)
        : value_(value), start_(start), timeZone_(std::move(timeZone)) {}

    std::optional<plist::Date> value() const { return value_; }
    // The day shown, or the one a first pick starts from; none where ICU cannot be used, and then
    // a pick changes nothing.
    std::optional<LocalDateTime> local() const;
    void pickDay(int year, int month, int day);

private:
    std::optional<plist::Date> value_;
    plist::Date start_;
    std::string timeZone_;
};

using ControlModel = std::variant<CheckboxModel, StepperModel, TextModel, TimeOfDayModel,
                                  CalendarDateModel, BundleListModel>;

} // namespace veltrane::settings_window
