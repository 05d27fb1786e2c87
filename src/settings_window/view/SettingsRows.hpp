#pragma once

#include "settings_window/view/TabContext.hpp"

#include <QString>
#include <string_view>

class QCheckBox;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace veltrane::settings_window {

// Adds the rows of a settings section, each bound to the control registered under its
// identifier: every change the user makes goes into the control at once (typing, toggling,
// stepping), so that what is on screen when Save is pressed is saved. Outside of editing
// (Managed Mode) every row is disabled or read-only.
class SettingsRows {
public:
    SettingsRows(const TabContext& tab, QVBoxLayout* section) : tab_(tab), section_(section) {}

    QCheckBox* checkbox(std::string_view identifier, const QString& title);
    QLineEdit* textField(std::string_view identifier, const QString& label, int width);
    void stepper(std::string_view identifier, const QString& label);
    void timePicker(std::string_view identifier, const QString& label);
    void datePicker(std::string_view identifier, const QString& label);
    void textView(std::string_view identifier, const QString& label, int height);
    // A file, image or application bundle chosen in an open panel, as the identifier says.
    void pathPicker(std::string_view identifier, const QString& label);
    void bundleList(std::string_view identifier, const QString& label);
    // Any other widget: a note, a separator.
    void add(QWidget* widget);

private:
    const TabContext& tab_;
    QVBoxLayout* section_;
};

} // namespace veltrane::settings_window
