#pragma once

#include "platform/PlatformFwd.hpp"

#include <QWidget>

namespace veltrane::agent::ui {

// The application's icon, name and version and those of Nudge and the notifier, read anew at
// each opening. It has no buttons; it opens centred on the screen, and closing it only hides it.
class AboutWindow final : public QWidget {
public:
    explicit AboutWindow(const platform::Platform& mac);

    // Replaces the content with what the bundle holds now.
    void rebuildContent();

private:
    const platform::Platform& mac_;
};

} // namespace veltrane::agent::ui
