#include "agent/LinkAddresses.hpp"
#include "engine/NotifierDialogs.hpp"
#include "settings_window/model/LinkMarkers.hpp"
#include "settings_window/view/SettingsRows.hpp"
#include "settings_window/view/SettingsTabs.hpp"
#include "settings_window/view/TabParts.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <map>

namespace veltrane::settings_window {
namespace {

// The caption as rich text: plain runs escaped, the marked words linked to their addresses.
QString captionWithLinks(const QString& text,
                         const std::map<std::string, std::string_view>& links) {
    std::set<std::string, std::less<>> names;
    for (const auto& [name, address] : links) {
        names.insert(name);
    }
    QString html;
    for (const auto& piece : splitLinkMarkers(text.toStdString(), names)) {
        const auto words = QString::fromStdString(piece.text).toHtmlEscaped();
        if (piece.link.empty()) {
            html += words;
        } else {
            const auto address = links.at(piece.link);
            html += "<a href=\"" +
                    QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()))
                        .toHtmlEscaped() +
                    "\">" + words + "</a>";
        }
    }
    return html;
}

QLabel* caption(const QString& text, Qt::TextFormat format = Qt::PlainText) {
    auto* label = parts::note(text, 440, format);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The notifier's caption, whose marked words link to the notifier project's pages.
QLabel* notifierCaption(const TabContext& tab, const SettingsRow& row) {
    auto* notifier = caption(
        captionWithLinks(tab.text(row.note.text), {{"LINK1", agent::notifierRebrandingAddress},
                                                   {"LINK2", agent::notifierProfileAddress}}),
        Qt::RichText);
    notifier->setObjectName("branding_notifierCaption");
    notifier->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    QObject::connect(
        notifier, &QLabel::linkActivated, notifier,
        [&mac = tab.mac](const QString& address) { engine::openPath(mac, address.toStdString()); });
    return notifier;
}

} // namespace

QWidget* createBrandingTab(const TabContext& tab) {
    auto* root = new QWidget;
    auto* layout = parts::tabColumn(root);
    SettingsRows rows(tab, layout);
    const auto group = [&](QLabel* text) {
        layout->addWidget(text);
        layout->addWidget(parts::separator());
        layout->addSpacing(6);
    };

    for (const auto* row : rowsOf(SettingsTab::Branding, 0)) {
        if (!rows.add(*row)) {
            continue;
        }
        if (row == &setting::branding_customNotifierLocation.row) {
            group(notifierCaption(tab, *row));
        } else {
            group(caption(tab.text(row->note.text)));
        }
    }

    layout->addWidget(parts::header(
        tab.text({"settings.branding.dailyNotificationsHeader", "Custom Daily Notifications:"}),
        QFont::Normal));
    layout->addWidget(parts::note(
        tab.text({"settings.branding.dailyNotificationsNote",
                  "For customized daily notifications, deploy the Custom Notifications Script "
                  "from Extras to a common location on your Macs, then enter the script as a "
                  "Custom Command in the Veltrane Main Settings. Or, you can add and schedule the "
                  "script with your MDM solution."}),
        550));

    layout->addStretch();
    layout->addSpacing(10);
    auto* footer = new QVBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(parts::separator());
    footer->addWidget(
        parts::header(tab.text({"settings.branding.customBrandingHeader", "Custom Branding"})));
    footer->addWidget(parts::note(
        tab.text({"settings.branding.customBrandingCaption",
                  "After deploying asset files to a common location on your Macs, select the "
                  "representative files here so Veltrane can identify their locations. Custom "
                  "Branding Settings will be included in a Settings Export. Veltrane recommends "
                  "deploying assets to the discreet and hidden /usr/local/bin and "
                  "/usr/local/images folders."}),
        480));
    layout->addLayout(footer);
    return root;
}

} // namespace veltrane::settings_window
