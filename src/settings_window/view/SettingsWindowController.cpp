#include "settings_window/view/SettingsWindowController.hpp"

#include "agent/Relaunch.hpp"
#include "settings_window/model/Overloaded.hpp"
#include "settings_window/model/PresentedSettings.hpp"
#include "settings_window/model/SettingsSave.hpp"
#include "settings_window/view/ButtonInProgress.hpp"
#include "settings_window/view/SettingsTabs.hpp"
#include "settings_window/view/TabParts.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <variant>

namespace veltrane::settings_window {
namespace {

Q_LOGGING_CATEGORY(settingsControls, "veltrane.settings.controls")

// As a configuration dialog manager warns of a widget it cannot bind: every row has a control
// before the window looks one up, so a miss is the window's own fault.
void warnOfMissingControl(std::string_view identifier) {
    qCWarning(settingsControls).noquote()
        << "No settings control of the row's kind under"
        << QString::fromUtf8(identifier.data(), static_cast<qsizetype>(identifier.size()));
}

// A settings tab: its controls are built afresh from the loaded settings, then its rows.
struct SettingsSection {
    SettingsTab tab;
    QWidget* (*build)(const TabContext&);
};

// The sidebar's rows, top to bottom: a row's index is the section it shows.
struct SidebarSection {
    LocalizedText title;
    std::variant<SettingsSection, ToolSection> content;
};

const std::array<SidebarSection, 8> sidebarSections{{
    {{"settings.sidebar.main", "Main Settings"},
     SettingsSection{SettingsTab::Main, createMainSettingsTab}},
    {{"settings.sidebar.nudge", "Nudge Settings"},
     SettingsSection{SettingsTab::Nudge, createNudgeTab}},
    {{"settings.sidebar.branding", "Branding Settings"},
     SettingsSection{SettingsTab::Branding, createBrandingTab}},
    {{"settings.sidebar.major", "Major Settings"},
     SettingsSection{SettingsTab::Major, createMajorSettingsTab}},
    {{"settings.sidebar.export", "Export Settings"}, ToolSection::Export},
    {{"settings.sidebar.commandLine", "Command Line"}, ToolSection::CommandLine},
    {{"settings.sidebar.extras", "Extras"}, ToolSection::Extras},
    {{"settings.sidebar.help", "Help"}, ToolSection::Help},
}};

// The widgets the keyboard stops at, in the order the layouts place them: top to bottom, left to
// right. A control is not entered; a scroll area is entered through its content.
void collectTabStops(QWidget* widget, std::vector<QWidget*>& stops);
void collectTabStops(QLayout* layout, std::vector<QWidget*>& stops) {
    for (int index = 0; index < layout->count(); ++index) {
        auto* item = layout->itemAt(index);
        if (auto* widget = item->widget()) {
            collectTabStops(widget, stops);
        } else if (auto* inner = item->layout()) {
            collectTabStops(inner, stops);
        }
    }
}
void collectTabStops(QWidget* widget, std::vector<QWidget*>& stops) {
    if (auto* area = qobject_cast<QScrollArea*>(widget)) {
        if (area->widget()) {
            collectTabStops(area->widget(), stops);
        }
    } else if (widget->focusPolicy() & Qt::TabFocus) {
        stops.push_back(widget);
    } else if (widget->layout()) {
        collectTabStops(widget->layout(), stops);
    }
}

// A collaborator that was not handed in does nothing.
template <class... Arguments>
std::function<void(Arguments...)> orNothing(std::function<void(Arguments...)> work) {
    return [work = std::move(work)](Arguments... arguments) {
        if (work) {
            work(arguments...);
        }
    };
}

} // namespace

SettingsWindowController::SettingsWindowController(SettingsWindowServices services)
    : services_(std::move(services)), model_(services_.agent.mac, warnOfMissingControl),
      texts_(services_.agent.mac) {}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::presentSettings(const settings::LoadedSettings& loaded) {
    ++presentation_;
    model_.present(loaded);
    const bool first = !window_;
    if (first) {
        buildWindow();
    }
    rebuildSettingsContent();
    window_->show();
    // Placed once shown, when the size of its frame is known.
    if (first) {
        placeWindow();
    }
    window_->raise();
    window_->activateWindow();
}

void SettingsWindowController::buildWindow() {
    window_ = std::make_unique<QWidget>(
        nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    window_->setObjectName("settingsWindow");
    window_->setWindowTitle("Veltrane Settings");
    window_->resize(800, 770);
    window_->setFont(parts::systemFont(13));
    tab_.emplace(TabContext{model_, services_.agent.mac, texts_, window_.get()});
    prompts_.emplace(services_.agent.mac, texts_, window_.get());
    if (services_.toolTabs) {
        toolTabs_ = services_.toolTabs(toolTabContext(), *prompts_);
    }

    auto* root = new QVBoxLayout(window_.get());
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* split = new QHBoxLayout;
    split->setSpacing(0);

    sidebar_ = new QListWidget;
    parts::identify(sidebar_, "sidebar");
    sidebar_->setFixedWidth(160);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setSpacing(2);
    sidebar_->setStyleSheet("QListWidget { background: transparent; }"
                            "QListWidget::item { padding-left: 12px; }");
    for (const auto& section : sidebarSections) {
        auto* row = new QListWidgetItem(texts_(section.title), sidebar_);
        row->setSizeHint(QSize(150, 36));
    }
    QObject::connect(sidebar_, &QListWidget::currentRowChanged, sidebar_, [this](int row) {
        if (row >= 0) {
            showSection(row);
        }
    });
    split->addWidget(sidebar_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    split->addWidget(divider);

    contentArea_ = new QWidget;
    parts::identify(contentArea_, "contentArea");
    auto* content = new QVBoxLayout(contentArea_);
    content->setContentsMargins(0, 0, 0, 0);
    split->addWidget(contentArea_, 1);
    root->addLayout(split, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 10, 0, 10);
    saveButton_ = new QPushButton("Save Settings");
    parts::identify(saveButton_, "saveSettings");
    followInProgress(saveButton_);
    QObject::connect(saveButton_, &QPushButton::clicked, saveButton_, [this] { saveSettings(); });
    footer->addWidget(saveButton_, 0, Qt::AlignHCenter);
    root->addLayout(footer);
}

// Centred, its top edge 1 % of the screen's free height below the top of that space.
void SettingsWindowController::placeWindow() {
    auto* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const auto area = screen->availableGeometry();
    window_->move(area.left() + (area.width() - window_->frameGeometry().width()) / 2,
                  area.top() + qRound(area.height() * 0.01));
}

void SettingsWindowController::rebuildSettingsContent() {
    {
        const QSignalBlocker quiet(sidebar_);
        sidebar_->setCurrentRow(0);
    }
    showSection(0);
    saveButton_->setEnabled(model_.isEditable());
}

void SettingsWindowController::showSection(int index) {
    if (!model_.loaded()) {
        return;
    }
    auto* content = contentArea_->layout();
    while (auto* item = content->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (auto* tab = createTab(index)) {
        content->addWidget(tab);
        tab->show(); // a layout would show it only from the event loop
        followVisualOrder(tab);
    }
    saveButton_->setEnabled(model_.isEditable());
}

// Tab goes from the sidebar through the shown tab's controls as they stand, then to Save.
void SettingsWindowController::followVisualOrder(QWidget* tab) {
    std::vector<QWidget*> stops{sidebar_};
    collectTabStops(tab, stops);
    stops.push_back(saveButton_);
    for (std::size_t index = 1; index < stops.size(); ++index) {
        QWidget::setTabOrder(stops[index - 1], stops[index]);
    }
}

QWidget* SettingsWindowController::createTab(int index) {
    if (index < 0 || index >= static_cast<int>(sidebarSections.size())) {
        return nullptr;
    }
    return std::visit(Overloaded{
                          [&](const SettingsSection& section) {
                              model_.rebuildTab(section.tab);
                              return section.build(*tab_);
                          },
                          [&](ToolSection tool) -> QWidget* {
                              return toolTabs_ ? toolTabs_->createTab(tool) : nullptr;
                          },
                      },
                      sidebarSections[static_cast<std::size_t>(index)].content);
}

void SettingsWindowController::saveSettings() {
    const SaveHandlers handlers{
        services_.agent.offMainThread,
        [this](std::chrono::milliseconds delay, std::function<void()> work) {
            prompts_->runLater(delay, std::move(work));
        },
        [post = orNothing(services_.agent.post)] { post(agent::triggerRunOnceAfterSettingsSave); },
        // A save that ends after the window was presented anew leaves what is typed there.
        [this, savedFrom = presentation_] {
            if (presentation_ == savedFrom) {
                window_->close();
            }
        },
        orNothing(services_.agent.quit),
        [this](const std::string& title, const std::string& text) {
            prompts_->showAlert({AlertStyle::Critical, title, text});
        },
        *services_.out,
    };
    settings_window::saveSettings(model_, services_.agent.mac, handlers,
                                  disableWhileInProgress(saveButton_));
}

ToolTabContext SettingsWindowController::toolTabContext() {
    return {
        services_.agent.mac,
        *services_.out,
        [this] { return model_.collect(); },
        [this] { return model_.presented(); },
        orNothing(services_.agent.post),
        [mac = services_.agent.mac] { agent::relaunchApp(mac); },
        orNothing(services_.agent.quit),
        [this] { window_->close(); },
        orNothing(services_.agent.checkForNewAppVersion),
        orNothing(services_.agent.holdScheduledWork),
        services_.agent.offMainThread,
    };
}

} // namespace veltrane::settings_window
