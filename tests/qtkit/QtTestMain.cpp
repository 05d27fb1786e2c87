// The entry of every test binary that drives Qt widgets: one QApplication for the whole run, on
// the offscreen platform unless the caller chose another (an Xvfb display, for a look at them).
// A warning of the program's own logging categories fails the test that caused it.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string_view>

namespace {

QtMessageHandler passOn = nullptr;

void failOnOwnWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool warning = type == QtWarningMsg || type == QtCriticalMsg;
    if (warning && context.category &&
        std::string_view(context.category).starts_with("veltrane.")) {
        ADD_FAILURE() << context.category << ": " << message.toStdString();
    }
    if (passOn) {
        passOn(type, context, message);
    }
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    passOn = qInstallMessageHandler(&failOnOwnWarnings);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
