/*
 * Turns a QTabBar into a segmented control: no base line, tabs at their natural width, and one tab
 * per label. Each tab makes its section the only visible one. The bar is marked for the
 * segmented-control accessibility interface before anything can ask for its interface.
 */
#include "settings_window/view/Segments.hpp"

#include "settings_window/view/SegmentsAccessible.hpp"
#include "settings_window/view/TabParts.hpp"

#include <QTabBar>

namespace veltrane::settings_window {

QTabBar* segmentedControl(std::string_view identifier, const QString& name,
                          const QStringList& labels, std::vector<QWidget*> sections) {
    auto* bar = new QTabBar;
    hearAsSegmentedControl(bar);
    parts::identify(bar, identifier);
    bar->setAccessibleName(name);
    bar->setDrawBase(false);
    bar->setExpanding(false);
    for (const auto& label : labels) {
        bar->addTab(label);
    }
    // Matches the bar, whose first tab is current from the start.
    showSubSection(0, sections);
    QObject::connect(
        bar, &QTabBar::currentChanged, bar,
        [sections = std::move(sections)](int index) { showSubSection(index, sections); });
    return bar;
}

void showSubSection(int index, const std::vector<QWidget*>& sections) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // For example, index 1 of three sections shows section 1 and hides sections 0 and 2, and
        // index -1 hides all three.
        sections[i]->setHidden(static_cast<int>(i) != index);
    }
}

} // namespace veltrane::settings_window
