#pragma once

#include "plist/Codec.hpp"
#include "testkit/InProcessMac.hpp"

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <string>

// A simulated Mac whose bundle holds the resources the build put into the bundle, for the agent's
// windows.
namespace veltrane::testing {

inline const std::string bundleResources = "/Applications/Veltrane.app/Contents/Resources";

inline void copyResources(const InProcessMac& mac) {
    std::filesystem::create_directories(mac.onHost(bundleResources));
    std::filesystem::copy(std::filesystem::path(VELTRANE_BUNDLE_DIR) / "Contents/Resources",
                          mac.onHost(bundleResources), std::filesystem::copy_options::recursive);
}

// Saves what the widget shows, for a look at it.
inline void saveScreenshot(QWidget& widget, const std::string& name) {
    std::filesystem::create_directories(VELTRANE_SCREENSHOTS);
    widget.grab().save(QString::fromStdString(
        (std::filesystem::path(VELTRANE_SCREENSHOTS) / name).string() + ".png"));
}

} // namespace veltrane::testing
