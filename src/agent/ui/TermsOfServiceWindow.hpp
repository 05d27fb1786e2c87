#pragma once

#include "agent/Notifications.hpp"
#include "platform/PlatformFwd.hpp"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QPlainTextEdit;

namespace veltrane::agent::ui {

// The Terms of Service, to be agreed to once: Agree is usable only while the checkbox is ticked
// (Return and Enter press it then), records the agreement in the settings file and posts
// "termsOfServiceAgreed" when that worked; the window closes after Agree in every case. Built
// once: reopened, it shows the checkbox as the user left it.
class TermsOfServiceWindow final : public QDialog {
public:
    TermsOfServiceWindow(const platform::Platform& mac, PostNotification post);

    QCheckBox& checkbox() const { return *checkbox_; }
    QPushButton& agreeButton() const { return *agree_; }
    QPlainTextEdit& text() const { return *text_; }

private:
    void agreeTapped();
    void placeNearTheTop();

    const platform::Platform& mac_;
    PostNotification post_;
    QPlainTextEdit* text_;
    QCheckBox* checkbox_;
    QPushButton* agree_;
};

} // namespace veltrane::agent::ui
