#pragma once

#include "agent/PlistStatus.hpp"
#include "agent/RuntimeStatus.hpp"
#include "agent/ScheduleState.hpp"
#include "platform/PlatformFwd.hpp"
#include "settings/Localization.hpp"
#include "settings/SettingsTree.hpp"

#include <optional>
#include <string>
#include <vector>

namespace veltrane::agent {

// The agent's actions that menu items trigger; the window side binds each to its handler.
enum class MenuAction {
    openSoftwareUpdate, // engine::openSoftwareUpdateSettings
    openTermsOfService,
    runNow,
    openSettings,
    openAbout,
    quit,
};

// One item of the status menu. An item without an action is disabled; a gray one is also drawn
// in the system gray colour.
struct MenuItem {
    enum class Style { plain, gray, separator };
    Style style = Style::plain;
    std::string title;
    std::optional<MenuAction> action{};
    std::string keyEquivalent;

    bool enabled() const { return action.has_value(); }
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

inline MenuItem disabledItem(std::string title) {
    return {MenuItem::Style::plain, std::move(title), std::nullopt, {}};
}
inline MenuItem grayItem(std::string title) {
    return {MenuItem::Style::gray, std::move(title), std::nullopt, {}};
}
inline MenuItem actionItem(std::string title, MenuAction action, std::string keyEquivalent = {}) {
    return {MenuItem::Style::plain, std::move(title), action, std::move(keyEquivalent)};
}
inline MenuItem separatorItem() {
    return {MenuItem::Style::separator, {}, std::nullopt, {}};
}

// A system symbol image, always drawn as a template.
struct StatusIcon {
    std::string symbol;
    std::string accessibilityDescription;
    friend bool operator==(const StatusIcon&, const StatusIcon&) = default;
};

enum class TintChange { keep, clear };

struct StatusButton {
    // None: the image stays as it is (the welcome wave draws it).
    std::optional<StatusIcon> icon{};
    std::string title;
    TintChange tint = TintChange::clear;
    friend bool operator==(const StatusButton&, const StatusButton&) = default;
};

// Everything a rebuild of the status item sets: the button, then a whole new menu.
struct StatusMenu {
    StatusButton button;
    // The Terms of Service state asks for the welcome hand, which waves once per process.
    bool showsWelcomeHand = false;
    std::vector<MenuItem> items;
};

struct StatusMenuInputs {
    PlistStatus plistStatus{};
    bool termsOfServiceAgreed = false;
    // The company name in Managed Mode; none otherwise.
    std::optional<std::string> managedBy{};
    RuntimeStatus runtime{};
    std::optional<SkipMatch> skip{};
};

// The status item for the agent's state, its texts from the bundle's "Menu" and "Days" tables.
StatusMenu buildStatusMenu(const StatusMenuInputs& inputs, const settings::Localization& texts);

// Managed Mode is known only once settings are loaded.
std::optional<std::string>
managedCompanyName(const std::optional<settings::LoadedSettings>& loadedSettings);

// Reads the runtime state and the skip rule of the user the agent runs as, then builds.
StatusMenu statusMenuFor(const platform::Platform& mac, PlistStatus plistStatus,
                         bool termsOfServiceAgreed,
                         const std::optional<settings::LoadedSettings>& loadedSettings);

} // namespace veltrane::agent
