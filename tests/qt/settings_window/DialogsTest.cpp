/*
 * Tests dialogs::showAlert through the message box it leaves visible. Its title and text must show
 * as plain text, even when they contain markup. Text too long for the screen must move into a
 * read-only scrolling field named alertText, while the box and its first button stay within the
 * screen's available geometry. shownAlert finds the box among the top-level widgets.
 */
#include "settings_window/view/Dialogs.hpp"

#include "qtkit/QtPatience.hpp"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace veltrane::settings_window {
namespace {

QMessageBox* shownAlert() {
    // Runs pending events first, so a box whose showing is still queued is visible by the time of
    // the search.
    QApplication::processEvents();
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Gives count lines joined by newlines: a header, then count - 1 payload lines; for example, 3
// gives the header, file1 and file2.
QString linesOfOutput(int count) {
    QStringList lines{"pkgbuild failed:"};
    for (int line = 1; line < count; ++line) {
        lines << QString("pkgbuild: Adding component at payload/file%1").arg(line);
    }
    return lines.join('\n');
}

TEST(Dialogs, AnAlertShowsItsTextsAsPlainText) {
    dialogs::showAlert(nullptr, AlertStyle::Warning, "<i>Title</i>", "<b>pkgbuild</b> failed");
    // QPointer reads null if the box is deleted, so later uses can tell.
    QPointer<QMessageBox> box = shownAlert();
    ASSERT_NE(box, nullptr);
    const auto labels = box->findChildren<QLabel*>();
    for (const auto* text : {"<i>Title</i>", "<b>pkgbuild</b> failed"}) {
        // The projection &QLabel::text matches a label whose text equals the raw markup string
        // exactly.
        const auto label = std::ranges::find(labels, QString(text), &QLabel::text);
        ASSERT_NE(label, labels.end()) << text;
        EXPECT_EQ((*label)->textFormat(), Qt::PlainText) << text;
    }
    box->close();
}

TEST(Dialogs, AnAlertTooLongForTheScreenScrollsItsTextWithItsButtonOnScreen) {
    // The short text stays in the box's labels; 12,800 lines overflow the screen's height and one
    // 20,000-character line its width, and both must scroll.
    const struct {
        const char* name;
        QString text;
        bool scrolls;
    } cases[] = {
        {"a few lines", linesOfOutput(3), false},
        {"a tool's whole output", linesOfOutput(12'800), true},
        {"one long line", QString(20'000, u'x'), true},
    };
    for (const auto& c : cases) {
        dialogs::showAlert(nullptr, AlertStyle::Critical, "Export Failed", c.text);
        QPointer<QMessageBox> box = shownAlert();
        ASSERT_NE(box, nullptr) << c.name;
        // The geometry checks need the window exposed, so that frameGeometry reflects where it was
        // placed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box, testing::qtPatience)) << c.name;
        EXPECT_EQ(box->informativeText(), c.text) << c.name;
        const auto screen = box->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(box->frameGeometry())) << c.name;
        auto* button = box->buttons().front();
        EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint()), button->size())))
            << c.name;

        auto* field = box->findChild<QPlainTextEdit*>("alertText");
        EXPECT_EQ(field != nullptr, c.scrolls) << c.name;
        if (field) {
            EXPECT_TRUE(field->isVisible()) << c.name;
            EXPECT_TRUE(field->isReadOnly()) << c.name;
            EXPECT_EQ(field->toPlainText(), c.text) << c.name;
            EXPECT_GT(field->verticalScrollBar()->maximum(), 0) << c.name;
            // While the field holds the text, no visible label may show it a second time.
            for (auto* label : box->findChildren<QLabel*>()) {
                EXPECT_FALSE(label->isVisible() && label->text() == c.text) << c.name;
            }
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        // After the click the box is either deleted, which nulls the QPointer, or hidden.
        EXPECT_TRUE(!box || !box->isVisible()) << c.name;
    }
}

} // namespace
} // namespace veltrane::settings_window
