#include "agent/Notifications.hpp"
#include "agent/ui/AboutWindow.hpp"
#include "agent/ui/PlainText.hpp"
#include "agent/ui/QtAgentWindows.hpp"
#include "agent/ui/SelfUpdateWindow.hpp"
#include "agent/ui/TermsOfServiceWindow.hpp"
#include "plist/DateConversion.hpp"
#include "qt/agent/UiMac.hpp"
#include "qtkit/QtPatience.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/SettingsFiles.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace veltrane::agent::ui {
namespace {

using testing::InProcessMac;
using Lines = std::vector<std::string>;

const std::string userSettings =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";

std::vector<std::string> labelTexts(const QWidget& window) {
    std::vector<std::string> texts;
    for (const auto* label : window.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        texts.push_back(label->text().toStdString());
    }
    return texts;
}

TEST(AboutWindow, ShowsTheVersionsReadAtEachOpeningInFiveViews) {
    InProcessMac mac;
    testing::copyResources(mac);
    const auto bundle = std::string("/Applications/Veltrane.app");
    const auto writeInfo = [&](const std::string& path, const std::string& version) {
        testing::writeFile(mac.onHost(path + "/Contents/Info.plist"),
                           plist::writeXml(plist::Value(
                               plist::Dictionary{{"CFBundleName", std::string("Veltrane")},
                                                 {"CFBundleShortVersionString", version}})));
    };
    writeInfo(bundle, "1.0.0");
    writeInfo(bundle + "/Contents/Resources/Veltrane Notifier.app", "3.2.1");
    const auto platform = mac.platform();
    AboutWindow window(platform);
    EXPECT_EQ(window.windowTitle(), "About Veltrane");
    EXPECT_EQ(labelTexts(window),
              (Lines{"", "Veltrane", "Version 1.0.0", "Nudge Not found", "IBM Notifier 3.2.1"}));

    writeInfo(bundle + "/Contents/Resources/Nudge.app", "2.0.12");
    window.rebuildContent();
    window.rebuildContent();
    EXPECT_EQ(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 5);
    EXPECT_EQ(labelTexts(window)[3], "Nudge 2.0.12");
    EXPECT_FALSE(window.findChildren<QLabel*>().front()->pixmap().isNull());
    EXPECT_TRUE(window.findChildren<QPushButton*>().isEmpty());
    window.show();
    testing::saveScreenshot(window, "about-window");
}

TEST(AboutWindow, OpensCentredAndLaterWhereItWasLeft) {
    InProcessMac mac;
    testing::copyResources(mac);
    const auto platform = mac.platform();
    QtAgentWindows windows(platform, [](std::string_view) {});
    windows.showAbout();
    auto& about = *windows.about();
    const auto available = QGuiApplication::primaryScreen()->availableGeometry();
    // Within the frame, which is not known before the window is first shown.
    EXPECT_LE((about.frameGeometry().center() - available.center()).manhattanLength(), 8);
    about.close();
    about.move(available.topLeft() + QPoint(40, 30));
    windows.showAbout();
    EXPECT_EQ(about.pos(), available.topLeft() + QPoint(40, 30));
}

TEST(QtAgentWindows, TheFirstLaunchsUpdateStaysInFrontAndTheTermsFollowWhenItCloses) {
    using Outcome = engine::SelfUpdateResult::Outcome;
    const engine::FeedItem release{"1.1.0", "1.1.0", std::nullopt, "https://dorvik.com/notes",
                                   "https://downloads.dorvik.com/Veltrane-1.1.0.pkg"};
    InProcessMac mac;
    testing::copyResources(mac);
    const auto platform = mac.platform();
    QtAgentWindows windows(platform, [](std::string_view) {});
    windows.showSelfUpdateResult({Outcome::updateAvailable, "1.0.0", release, {}},
                                 CheckStart::unasked);
    windows.showTermsOfServiceAfterSelfUpdateResult();
    auto& update = *windows.selfUpdate();
    auto& terms = *windows.termsOfService();
    EXPECT_TRUE(terms.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&update, testing::qtPatience));
    QApplication::processEvents(); // the activations queued after the update's
    EXPECT_EQ(QApplication::activeWindow(), &update);

    QTest::mouseClick(&update.closeButton(), Qt::LeftButton); // Later
    EXPECT_TRUE(QTest::qWaitForWindowActive(&terms, testing::qtPatience));
    EXPECT_EQ(QApplication::activeWindow(), &terms);

    // Without a result window the terms come to the front at once; a later close of one started
    // from the menu does not bring them back.
    terms.close();
    windows.showTermsOfServiceAfterSelfUpdateResult();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&terms, testing::qtPatience));
    windows.showSelfUpdateResult({Outcome::upToDate, "1.0.0", std::nullopt, {}}, CheckStart::asked);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&update, testing::qtPatience));
    terms.close();
    QTest::mouseClick(&update.closeButton(), Qt::LeftButton);
    QApplication::processEvents(); // what the close queued
    EXPECT_FALSE(terms.isVisible());
}

struct Terms {
    explicit Terms(bool withSettings) {
        testing::copyResources(mac);
        if (withSettings) {
            testing::writeSettings(mac.onHost(userSettings),
                                   settings::defaultSettings(plist::Date{0}));
        }
        // Built once the bundle holds its resources.
        built = std::make_unique<TermsOfServiceWindow>(
            platform, [this](std::string_view name) { posted.emplace_back(name); });
        built->show();
    }
    InProcessMac mac;
    platform::Platform platform = mac.platform();
    Lines posted;
    std::unique_ptr<TermsOfServiceWindow> built;
    TermsOfServiceWindow& window() { return *built; }
};

TEST(TermsOfServiceWindow, AgreeWaitsForTheCheckboxAndThenRecordsTheAgreement) {
    Terms terms(true);
    EXPECT_EQ(terms.window().windowTitle(), "Veltrane Terms of Service");
    const auto text = terms.window().text().toPlainText().toStdString();
    EXPECT_NE(text.find("Effective date: July 2, 2026"), std::string::npos) << text;
    EXPECT_EQ(text.find("{{EFFECTIVE_DATE}}"), std::string::npos);
    EXPECT_TRUE(terms.window().text().isReadOnly());
    EXPECT_FALSE(terms.window().agreeButton().isEnabled());

    QTest::keyClick(&terms.window(), Qt::Key_Return);
    EXPECT_FALSE(terms.window().isHidden());
    QTest::mouseClick(&terms.window().checkbox(), Qt::LeftButton);
    EXPECT_TRUE(terms.window().agreeButton().isEnabled());
    QTest::mouseClick(&terms.window().checkbox(), Qt::LeftButton);
    EXPECT_FALSE(terms.window().agreeButton().isEnabled());
    QTest::mouseClick(&terms.window().checkbox(), Qt::LeftButton);
    testing::saveScreenshot(terms.window(), "terms-of-service-window");

    QTest::keyClick(&terms.window(), Qt::Key_Enter);
    EXPECT_TRUE(terms.window().isHidden());
    EXPECT_EQ(terms.posted, Lines{"termsOfServiceAgreed"});
    const auto written =
        settings::decodeSettings(*plist::parse(testing::readText(terms.mac.onHost(userSettings))));
    EXPECT_TRUE(written->main().termsOfServiceAgreed);
    // Reopened, it is as the user left it.
    terms.window().show();
    EXPECT_TRUE(terms.window().checkbox().isChecked());
}

TEST(TermsOfServiceWindow, WithoutASettingsFileItClosesAndPostsNothing) {
    Terms terms(false);
    QTest::mouseClick(&terms.window().checkbox(), Qt::LeftButton);
    QTest::mouseClick(&terms.window().agreeButton(), Qt::LeftButton);
    EXPECT_TRUE(terms.window().isHidden());
    EXPECT_EQ(terms.posted, Lines{});
    EXPECT_EQ(terms.mac.log.entries().back(),
              "⚠️ Skipping termsOfServiceAgreed notification — plist write failed");
}

TEST(SelfUpdateWindow, OffersTheDownloadOfANewerReleaseAndOpensIt) {
    testing::MacWithStandIns mac;
    const auto platform = mac.platform();
    SelfUpdateWindow window(platform);
    window.showProgress();
    EXPECT_EQ(window.heading().text(), "Checking for Veltrane updates…");
    EXPECT_TRUE(window.downloadButton().isHidden());

    using Outcome = engine::SelfUpdateResult::Outcome;
    window.showResult({Outcome::upToDate, "1.0.0", std::nullopt, {}}, CheckStart::asked);
    EXPECT_EQ(window.heading().text(), "Veltrane is up to date.");
    EXPECT_EQ(window.closeButton().text(), "OK");
    EXPECT_TRUE(window.downloadButton().isHidden());

    const engine::FeedItem release{"1.1.0", "1.1.0", std::nullopt, "https://dorvik.com/notes",
                                   "https://downloads.dorvik.com/Veltrane-1.1.0.pkg"};
    window.showResult({Outcome::updateAvailable, "1.0.0", release, {}}, CheckStart::asked);
    EXPECT_EQ(window.detail().text(), "Veltrane 1.1.0 is available — you have version 1.0.0.");
    EXPECT_EQ(window.closeButton().text(), "Later");
    EXPECT_FALSE(window.downloadButton().isHidden());
    testing::saveScreenshot(window, "self-update-window");
    QTest::mouseClick(&window.downloadButton(), Qt::LeftButton);
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(mac.callsOnceThereAre(1),
              std::vector{testing::callByThisProcess("/usr/bin/open", {release.downloadLink})});

    window.showResult({Outcome::failed, "1.0.0", std::nullopt, "the feed is down"},
                      CheckStart::asked);
    EXPECT_EQ(window.detail().text(), "The check failed: the feed is down.");
}

// Rendered as rich text, such a version read /dev/zero until the agent died, and styled HTML drew
// a fake warning with fake links.
TEST(SelfUpdateWindow, ShowsTextsFromOutsideAsTheyStand) {
    testing::MacWithStandIns mac;
    const auto platform = mac.platform();
    SelfUpdateWindow window(platform);
    using Outcome = engine::SelfUpdateResult::Outcome;
    const std::string markup = "9.9 <img src=\"/dev/zero\"><b style=\"color:red\">Your Mac is "
                               "infected! <a href=\"file:///tmp/x.command\">Call</a></b>";
    const engine::FeedItem release{"9.9", markup, std::nullopt, "https://dorvik.com/notes",
                                   "https://downloads.dorvik.com/Veltrane-9.9.pkg"};
    const struct {
        const char* name;
        engine::SelfUpdateResult result;
        std::string detail;
    } cases[] = {
        {"a release",
         {Outcome::updateAvailable, "1.0.0", release, {}},
         "Veltrane " + markup + " is available — you have version 1.0.0."},
        {"a failure",
         {Outcome::failed, markup, std::nullopt, markup},
         "The check failed: " + markup + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.showResult(c.result, CheckStart::asked);
        EXPECT_EQ(window.detail().text().toStdString(), c.detail);
        for (const auto* label : window.findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
        window.repaint();
    }
    window.showResult(cases[0].result, CheckStart::asked);
    testing::saveScreenshot(window, "self-update-window-markup");
    QTest::mouseClick(&window.releaseNotesButton(), Qt::LeftButton);
    EXPECT_EQ(mac.callsOnceThereAre(1), std::vector{testing::callByThisProcess(
                                            "/usr/bin/open", {"https://dorvik.com/notes"})});
}

// The silent check's window raises itself while the person may be typing elsewhere.
TEST(SelfUpdateWindow, ReturnOpensTheDownloadOnlyInACheckThePersonAskedFor) {
    using Outcome = engine::SelfUpdateResult::Outcome;
    const engine::FeedItem release{"1.1.0", "1.1.0", std::nullopt, std::nullopt,
                                   "https://downloads.dorvik.com/Veltrane-1.1.0.pkg"};
    for (const auto start : {CheckStart::asked, CheckStart::unasked}) {
        const bool asked = start == CheckStart::asked;
        SCOPED_TRACE(asked ? "asked" : "unasked");
        testing::MacWithStandIns mac;
        const auto platform = mac.platform();
        SelfUpdateWindow window(platform);
        window.showResult({Outcome::updateAvailable, "1.0.0", release, {}}, start);
        EXPECT_EQ(window.downloadButton().isDefault(), asked);
        EXPECT_EQ(window.closeButton().isDefault(), !asked);
        EXPECT_EQ(window.closeButton().text(), "Later");
        QTest::keyClick(&window, Qt::Key_Return);
        EXPECT_TRUE(window.isHidden());
        const auto opens =
            asked ? std::vector{testing::callByThisProcess("/usr/bin/open", {release.downloadLink})}
                  : std::vector<testing::StandInCall>{};
        EXPECT_EQ(mac.callsOnceToolsEnded(), opens);
    }
}

// Qt's message box makes its informative text's label when that text is set, and its own text
// format leaves that label guessing.
TEST(PlainText, AMessageBoxShowsBothItsTextsAsTheyStand) {
    const QString markup = "<img src=\"/dev/zero\"><b>Call now</b>";
    QMessageBox box(QMessageBox::Critical, markup, markup);
    box.setInformativeText(markup);
    showPlainText(box);
    const auto labels = box.findChildren<QLabel*>();
    const auto shown = std::ranges::count_if(labels, [&](const QLabel* label) {
        return label->text() == markup && label->textFormat() == Qt::PlainText;
    });
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(plainLabel(markup, &box)->textFormat(), Qt::PlainText);
}

} // namespace
} // namespace veltrane::agent::ui
