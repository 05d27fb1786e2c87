#include "settings_window/model/PathPickers.hpp"

#include "platform/Platform.hpp"

#include <algorithm>
#include <filesystem>

namespace veltrane::settings_window {
namespace {

constexpr std::string_view notifierIdentifier = "branding_customNotifierLocation";

std::string lowerCaseExtension(std::string_view path) {
    auto extension = std::filesystem::path(path).extension().string();
    std::ranges::transform(extension, extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension.empty() ? extension : extension.substr(1);
}

} // namespace

OpenPanelRequest openPanelFor(const SettingsRow& picker) {
    if (picker.kind == ControlKind::ImagePicker) {
        return {
            {"settings.nudge.imagePathPicker.panelMessage", "Select a PNG, JPEG, or TIFF image"},
            false,
            {"png", "jpg", "jpeg", "tif", "tiff"}};
    }
    const std::vector<std::string_view> brandingImages{"png", "jpg", "jpeg", "tif", "tiff", "icns"};
    if (picker.identifier == notifierIdentifier) {
        return {
            {"settings.pathPicker.panel.selectNotifierBundle", "Select the Notifier .app bundle"},
            true,
            {}};
    }
    if (picker.identifier == "branding_customLogoLocation") {
        return {{"settings.pathPicker.panel.selectLogoImage", "Select the branding logo image"},
                false,
                brandingImages};
    }
    if (picker.identifier == "branding_customNotificationIconLocation") {
        return {{"settings.pathPicker.panel.selectBrandingImage", "Select the branding image"},
                false,
                brandingImages};
    }
    return {{"settings.pathPicker.panel.selectFile", "Select the file"}, false, {}};
}

PickOutcome pickPath(const platform::Platform& mac, const SettingsRow& picker,
                     std::string_view chosen) {
    const auto allowed = openPanelFor(picker).extensions;
    // A name typed into the panel is not held to its filter there.
    if (!allowed.empty() &&
        std::ranges::find(allowed, lowerCaseExtension(chosen)) == allowed.end()) {
        return std::monostate{};
    }
    if (picker.identifier != notifierIdentifier) {
        return std::string(chosen);
    }
    if (lowerCaseExtension(chosen) != "app") {
        return PickerWarning{
            {"settings.pathPicker.alert.invalidSelection.title", "Invalid Selection"},
            {"settings.pathPicker.alert.invalidSelection.body", "Please select a .app bundle."},
            {}};
    }
    const std::filesystem::path bundle(chosen);
    const auto executable = (bundle / "Contents" / "MacOS" / bundle.stem()).string();
    if (!mac.paths.exists(executable)) {
        return PickerWarning{{"settings.pathPicker.alert.binaryNotFound.title", "Binary Not Found"},
                             {"settings.pathPicker.alert.binaryNotFound.body",
                              "Expected binary at:\n%@\n\nMake sure the app bundle is valid."},
                             executable};
    }
    return executable;
}

} // namespace veltrane::settings_window
