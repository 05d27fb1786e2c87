/*
 * Builds the Nudge settings tab. It has five sections, one for each segment label, and each is
 * filled with the rows of the Nudge tab section with the same index. The sections are stacked in a
 * scrolling column and switched by a segmented control. Below the control are a header and a
 * button that opens the Nudge wiki; the button's enabled state does not depend on the tab being
 * editable.
 */
#include "agent/LinkAddresses.hpp"
#include "engine/NotifierDialogs.hpp"
#include "settings_window/view/Segments.hpp"
#include "settings_window/view/SettingsRows.hpp"
#include "settings_window/view/SettingsTabs.hpp"
#include "settings_window/view/TabParts.hpp"

#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace veltrane::settings_window {

QWidget* createNudgeTab(const TabContext& tab) {
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);

    const QStringList labels{
        tab.text({"settings.nudge.segment.optionalFeatures", "Optional Features"}),
        tab.text({"settings.nudge.segment.osVersion", "OS Version"}),
        tab.text({"settings.nudge.segment.updateElements", "Update Elements"}),
        tab.text({"settings.nudge.segment.userExperience", "User Experience"}),
        tab.text({"settings.nudge.segment.userInterface", "User Interface"})};
    auto* content = new QWidget;
    auto* stack = parts::tabColumn(content);
    std::vector<QWidget*> sections;
    // The label's position is the section index passed to addSection, so the labels must stay in
    // the same order as the Nudge tab's sections.
    for (int index = 0; index < labels.size(); ++index) {
        auto* section = new QWidget;
        SettingsRows(tab, parts::column(section, 8)).addSection(SettingsTab::Nudge, index);
        stack->addWidget(section);
        sections.push_back(section);
    }
    // The sections have no stretch factor, so this stretch takes the spare height and keeps the
    // shown section at the top.
    stack->addStretch();

    auto* segments = segmentedControl(
        "nudgeSegments", tab.text({"settings.nudge.segmentsName", "Nudge Settings Section"}),
        labels, sections);
    layout->addWidget(segments, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(
        parts::header(tab.text({"settings.nudge.documentationHeader", "Nudge Documentation"})), 0,
        Qt::AlignHCenter);
    layout->addSpacing(6);
    // Usable in Managed Mode too: it only opens a page.
    auto* wiki = new QPushButton(tab.text({"settings.nudge.wikiButton", "Open the Nudge Wiki"}));
    parts::identify(wiki, "openNudgeWiki");
    // The lambda holds a reference to tab.mac, so the TabContext must outlive the button.
    QObject::connect(wiki, &QPushButton::clicked, wiki, [&mac = tab.mac] {
        engine::openPath(mac, std::string(agent::nudgeWikiAddress));
    });
    layout->addWidget(wiki, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(parts::scrolling(content), 1);
    return root;
}

} // namespace veltrane::settings_window
