#include "agent/ui/QtAgentWindows.hpp"

#include "platform/Platform.hpp"

#include <QCoreApplication>

namespace veltrane::agent::ui {

void bringToFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

TermsOfServiceWindow& QtAgentWindows::termsOfServiceWindow() {
    if (!terms_) {
        terms_ = std::make_unique<TermsOfServiceWindow>(mac_, post_);
    }
    return *terms_;
}

void QtAgentWindows::showTermsOfService() {
    bringToFront(termsOfServiceWindow());
}

void QtAgentWindows::showTermsOfServiceAfterSelfUpdateResult() {
    auto& terms = termsOfServiceWindow();
    if (!selfUpdate_ || !selfUpdate_->isVisible()) {
        bringToFront(terms);
        return;
    }
    terms.show();
    bringToFront(*selfUpdate_);
    QObject::connect(
        selfUpdate_.get(), &QDialog::finished, &terms, [&terms] { bringToFront(terms); },
        Qt::SingleShotConnection);
}

void QtAgentWindows::showAbout() {
    if (!about_) {
        about_ = std::make_unique<AboutWindow>(mac_);
    } else {
        about_->rebuildContent();
    }
    bringToFront(*about_);
}

void QtAgentWindows::presentSettings(const settings::LoadedSettings& loaded) {
    if (!settings_) {
        mac_.log.write("ℹ️  The Settings window is not part of this build");
        return;
    }
    settings_->presentSettings(loaded);
}

SelfUpdateWindow& QtAgentWindows::selfUpdateWindow() {
    if (!selfUpdate_) {
        selfUpdate_ = std::make_unique<SelfUpdateWindow>(mac_);
    }
    return *selfUpdate_;
}

void QtAgentWindows::showSelfUpdateProgress() {
    selfUpdateWindow().showProgress();
}

void QtAgentWindows::showSelfUpdateResult(const engine::SelfUpdateResult& result,
                                          CheckStart start) {
    selfUpdateWindow().showResult(result, start);
}

void QtAgentWindows::quit() {
    QCoreApplication::quit();
}

} // namespace veltrane::agent::ui
