#pragma once

#include "settings_window/view/BundleIdListWidget.hpp"
#include "settings_window/view/StepperWidget.hpp"
#include "settings_window/view/TabContext.hpp"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTimeEdit>
#include <map>
#include <string_view>

class QLabel;
class QVBoxLayout;

namespace veltrane::settings_window {

// The widget that edits a row of each kind; for a picker, its path field.
template <ControlKind Kind> struct WidgetFor;
template <> struct WidgetFor<ControlKind::Checkbox> { using Type = QCheckBox; };
template <> struct WidgetFor<ControlKind::Stepper> { using Type = StepperWidget; };
template <> struct WidgetFor<ControlKind::TextField> { using Type = QLineEdit; };
template <> struct WidgetFor<ControlKind::TimePicker> { using Type = QTimeEdit; };
template <> struct WidgetFor<ControlKind::DatePicker> { using Type = QDateEdit; };
template <> struct WidgetFor<ControlKind::TextView> { using Type = QPlainTextEdit; };
template <> struct WidgetFor<ControlKind::PathPicker> { using Type = QLineEdit; };
template <> struct WidgetFor<ControlKind::ImagePicker> { using Type = QLineEdit; };
template <> struct WidgetFor<ControlKind::BundleList> { using Type = BundleIdListWidget; };

// Adds the rows of a settings section as the settings table describes them, each bound to the
// control registered under its identifier: every change the user makes goes into the control at
// once (typing, toggling, stepping), so that what is on screen when Save is pressed is saved.
// Outside of editing (Managed Mode) every row is disabled or read-only.
class SettingsRows {
public:
    SettingsRows(const TabContext& tab, QVBoxLayout* section) : tab_(tab), section_(section) {}

    // Every row of the tab's segment, in the table's order, each with its opening and its note.
    void addSection(SettingsTab tab, int section);
    // One row with its opening; its note is the caller's to place. None, and no row, when the
    // window has no control for it (a fault the control registry reports).
    QWidget* add(const SettingsRow& row);
    template <ControlKind Kind> typename WidgetFor<Kind>::Type* add(const Setting<Kind>& setting) {
        return static_cast<typename WidgetFor<Kind>::Type*>(add(setting.row));
    }
    // Any other widget: a note, a separator.
    void add(QWidget* widget);

    // What addSection built for a row: its control and its note (none without one, and none
    // for a row it left out).
    template <ControlKind Kind> typename WidgetFor<Kind>::Type* control(const Setting<Kind>& s) {
        return static_cast<typename WidgetFor<Kind>::Type*>(built(s.row).control);
    }
    template <ControlKind Kind> QLabel* note(const Setting<Kind>& setting) {
        return built(setting.row).note;
    }

private:
    // The row, with its opening, built on the control registered under its identifier; none
    // when there is no such control.
    template <class Model>
    QWidget* bound(const SettingsRow& row,
                   QWidget* (SettingsRows::*build)(const SettingsRow&, std::shared_ptr<Model>));
    QWidget* checkbox(const SettingsRow& row, std::shared_ptr<CheckboxModel> model);
    QWidget* textField(const SettingsRow& row, std::shared_ptr<TextModel> model);
    QWidget* stepper(const SettingsRow& row, std::shared_ptr<StepperModel> model);
    QWidget* timePicker(const SettingsRow& row, std::shared_ptr<TimeOfDayModel> model);
    QWidget* datePicker(const SettingsRow& row, std::shared_ptr<CalendarDateModel> model);
    QWidget* textView(const SettingsRow& row, std::shared_ptr<TextModel> model);
    // A file, image or application bundle chosen in an open panel, as the row's kind says.
    QWidget* pathPicker(const SettingsRow& row, std::shared_ptr<TextModel> model);
    QWidget* bundleList(const SettingsRow& row, std::shared_ptr<BundleListModel> model);

    struct Built {
        QWidget* control = nullptr;
        QLabel* note = nullptr;
    };
    Built built(const SettingsRow& row) const {
        const auto found = built_.find(&row);
        return found == built_.end() ? Built{} : found->second;
    }

    const TabContext& tab_;
    QVBoxLayout* section_;
    std::map<const SettingsRow*, Built> built_;
};

} // namespace veltrane::settings_window
