#pragma once

#include <QStringList>
#include <string_view>
#include <vector>

class QTabBar;
class QWidget;

namespace veltrane::settings_window {

// A segmented control: a tab bar without pages whose segments show one of the sections, the
// first at the start. The sections keep their controls while hidden.
// `name`, what the control switches, is what assistive technology hears for it.
QTabBar* segmentedControl(std::string_view identifier, const QString& name,
                          const QStringList& labels, std::vector<QWidget*> sections);

// Shows the section at `index` and hides the others; an index outside hides them all.
void showSubSection(int index, const std::vector<QWidget*>& sections);

} // namespace veltrane::settings_window
