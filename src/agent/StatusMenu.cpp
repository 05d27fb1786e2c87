#include "agent/StatusMenu.hpp"

#include "settings/SettingsLoader.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace veltrane::agent {
namespace {

// A text of the "Menu" table: its key and the English default.
struct Text {
    std::string_view key;
    std::string_view english;
};

namespace text {
constexpr Text configMissing{"menu.accessibility.configMissing", "Configuration Missing"};
constexpr Text plistNotFound{"menu.plistNotFound", "⚠️ Plist file not found"};
constexpr Text configError{"menu.accessibility.configError", "Configuration Error"};
constexpr Text plistDecodeError{"menu.plistDecodeError", "⚠️ Plist decode error: %@"};
constexpr Text welcome{"menu.welcome.agreeToS", "Welcome: Please agree to Terms of Service"};
constexpr Text termsOfService{"menu.termsOfServiceEllipsis", "Terms of Service…"};
constexpr Text skipActive{"menu.accessibility.skipActive", "Version Skip Active"};
constexpr Text updateAvailable{"menu.accessibility.updateAvailable", "Update Available"};
constexpr Text majorReady{"menu.update.majorReady", "macOS %@ is Ready"};
constexpr Text versionAvailable{"menu.update.versionAvailable", "%@ Update is Available"};
constexpr Text genericAvailable{"menu.update.genericAvailable", "Update is available"};
constexpr Text skippingVersion{"menu.skippingVersion", "Skipping macOS Version %@"};
constexpr Text updateError{"menu.accessibility.updateError", "Software Update Error"};
constexpr Text errorCode{"menu.update.errorCode", "Update Error (%d)"};
constexpr Text notFound{"menu.update.notFound", "Local macOS Update Not Found"};
constexpr Text updateMismatch{"menu.accessibility.updateMismatch",
                              "Update Available (version mismatch)"};
constexpr Text errorMismatch{"menu.update.errorMismatch", "Update Error (mismatch)"};
constexpr Text gracePeriodIcon{"menu.accessibility.gracePeriod", "In Enrollment Grace Period"};
constexpr Text gracePeriod{"menu.gracePeriod", "In Enrollment Grace Period"};
constexpr Text upToDateIcon{"menu.accessibility.upToDate", "Up to Date"};
constexpr Text upToDate{"menu.upToDate", "macOS is Up to Date."};
constexpr Text disabledUntil{"menu.disabledUntil", "Disabled until %@"};
constexpr Text checkForUpdates{"menu.checkForUpdates", "Check for macOS Updates..."};
constexpr Text settings{"menu.settingsEllipsis", "Settings…"};
constexpr Text about{"menu.about", "About"};
constexpr Text managedBy{"menu.managedBy", "Managed By: %@"};
constexpr Text quit{"menu.quit", "Quit"};
} // namespace text

class MenuTexts {
public:
    explicit MenuTexts(const settings::Localization& localization) : localization_(localization) {}

    // Placeholders are filled only where the text takes arguments, so a translation's "%%"
    // elsewhere stays as written.
    std::string operator()(Text text, const std::vector<std::string>& arguments = {}) const {
        auto found = localization_.text("Menu", text.key, text.english);
        return arguments.empty() ? found : settings::formatLocalized(found, arguments);
    }
    std::string days(std::string_view key, std::int64_t count) const {
        return localization_.pluralText("Days", key, count);
    }

private:
    const settings::Localization& localization_;
};

using Items = std::vector<MenuItem>;

StatusIcon icon(std::string_view symbol, Text accessibility, const MenuTexts& say) {
    return {std::string(symbol), say(accessibility)};
}

// About and Quit, as the menus before the normal one end.
void appendClosingItems(Items& items, const MenuTexts& say) {
    items.insert(items.end(),
                 {separatorItem(), actionItem(say(text::about), MenuAction::openAbout),
                  separatorItem(), actionItem(say(text::quit), MenuAction::quit, "q")});
}

StatusMenu configurationProblemMenu(Text accessibility, std::string line, const MenuTexts& say) {
    StatusMenu menu{{icon("exclamationmark.triangle", accessibility, say), {}, TintChange::clear},
                    false,
                    {disabledItem(std::move(line))}};
    appendClosingItems(menu.items, say);
    return menu;
}

StatusMenu welcomeMenu(const MenuTexts& say) {
    StatusMenu menu{{std::nullopt, {}, TintChange::clear},
                    true,
                    {disabledItem(say(text::welcome)), separatorItem(),
                     actionItem(say(text::termsOfService), MenuAction::openTermsOfService)}};
    appendClosingItems(menu.items, say);
    return menu;
}

MenuItem updateItem(const RuntimeStatus& status, const MenuTexts& say) {
    std::string title;
    if (status.currentMode == "major" && status.majorReleaseName) {
        title = say(text::majorReady, {*status.majorReleaseName});
    } else if (status.updateVersion) {
        title = say(text::versionAvailable, {*status.updateVersion});
    } else {
        title = say(text::genericAvailable);
    }
    return actionItem(std::move(title), MenuAction::openSoftwareUpdate);
}

// Beside the icon: the days past due, or the days left when the deadline is near.
std::string dayCountTitle(const StatusMenuInputs& inputs) {
    const auto days = inputs.runtime.daysRemaining.value_or(0);
    if (days >= 1) {
        return " +" + std::to_string(days);
    }
    return days >= -5 ? " " + std::to_string(days) : std::string();
}

std::string noTitle(const StatusMenuInputs&) {
    return {};
}

Items pendingUpdateItems(const StatusMenuInputs& inputs, const MenuTexts& say) {
    Items items{updateItem(inputs.runtime, say)};
    const auto days = inputs.runtime.daysRemaining.value_or(0);
    std::string line;
    if (days >= 1) {
        line = say.days("menu.pastDueDays", days);
    } else if (days < 0 && days != std::numeric_limits<std::int64_t>::min()) { // -days must fit
        line = say.days("menu.daysRemaining", -days);
    }
    if (!line.empty()) {
        items.push_back(disabledItem(std::move(line)));
    }
    return items;
}

// The state section of the normal menu: the first row that applies.
struct StateRow {
    bool (*applies)(const StatusMenuInputs&);
    std::string_view symbol;
    Text accessibility;
    std::string (*title)(const StatusMenuInputs&);
    TintChange tint;
    Items (*items)(const StatusMenuInputs&, const MenuTexts&);
};

const std::array<StateRow, 6> stateRows = {{
    {[](const StatusMenuInputs& in) { return in.runtime.updateAvailable && in.skip.has_value(); },
     "forward.end.circle", text::skipActive, noTitle, TintChange::keep,
     [](const StatusMenuInputs& in, const MenuTexts& say) {
         return Items{updateItem(in.runtime, say),
                      grayItem(say(text::skippingVersion, {in.skip->skipVersion}))};
     }},
    {[](const StatusMenuInputs& in) { return in.runtime.updateAvailable; },
     "exclamationmark.triangle.fill", text::updateAvailable, dayCountTitle, TintChange::keep,
     pendingUpdateItems},
    {[](const StatusMenuInputs& in) { return in.runtime.softwareupdateError.has_value(); },
     "exclamationmark.triangle", text::updateError, noTitle, TintChange::clear,
     [](const StatusMenuInputs& in, const MenuTexts& say) {
         const auto code = *in.runtime.softwareupdateError;
         return Items{grayItem(code != 0 ? say(text::errorCode, {std::to_string(code)})
                                         : say(text::notFound))};
     }},
    {[](const StatusMenuInputs& in) { return in.runtime.softwareupdateCheckMatch == false; },
     "checkmark.circle", text::updateMismatch, noTitle, TintChange::clear,
     [](const StatusMenuInputs&, const MenuTexts& say) {
         return Items{grayItem(say(text::errorMismatch))};
     }},
    {[](const StatusMenuInputs& in) { return in.runtime.isInEnrollmentGracePeriod(); }, "clock",
     text::gracePeriodIcon, noTitle, TintChange::clear,
     [](const StatusMenuInputs&, const MenuTexts& say) {
         return Items{disabledItem(say(text::gracePeriod))};
     }},
    {[](const StatusMenuInputs&) { return true; }, "checkmark.circle", text::upToDateIcon, noTitle,
     TintChange::clear,
     [](const StatusMenuInputs&, const MenuTexts& say) {
         return Items{disabledItem(say(text::upToDate))};
     }},
}};

// After the state section: the suppression, the manual check, and Settings and Quit unless the
// settings are managed.
void appendCommonTail(Items& items, const StatusMenuInputs& inputs, const MenuTexts& say) {
    if (const auto& until = inputs.runtime.scheduledRunsDisabledUntil) {
        items.insert(items.end(),
                     {disabledItem(say(text::disabledUntil, {*until})), separatorItem()});
    }
    items.push_back(actionItem(say(text::checkForUpdates), MenuAction::runNow));
    if (!inputs.managedBy) {
        items.push_back(actionItem(say(text::settings), MenuAction::openSettings));
    }
    items.insert(items.end(),
                 {separatorItem(), actionItem(say(text::about), MenuAction::openAbout),
                  separatorItem(),
                  inputs.managedBy ? disabledItem(say(text::managedBy, {*inputs.managedBy}))
                                   : actionItem(say(text::quit), MenuAction::quit)});
}

StatusMenu normalMenu(const StatusMenuInputs& inputs, const MenuTexts& say) {
    const auto& row = *std::ranges::find_if(
        stateRows, [&](const StateRow& candidate) { return candidate.applies(inputs); });
    StatusMenu menu{{icon(row.symbol, row.accessibility, say), row.title(inputs), row.tint},
                    false,
                    row.items(inputs, say)};
    menu.items.push_back(separatorItem());
    appendCommonTail(menu.items, inputs, say);
    return menu;
}

} // namespace

StatusMenu buildStatusMenu(const StatusMenuInputs& inputs, const settings::Localization& texts) {
    const MenuTexts say(texts);
    if (std::holds_alternative<plist_status::NotFound>(inputs.plistStatus)) {
        return configurationProblemMenu(text::configMissing, say(text::plistNotFound), say);
    }
    if (const auto* failed = std::get_if<plist_status::DecodeFailed>(&inputs.plistStatus)) {
        return configurationProblemMenu(text::configError,
                                        say(text::plistDecodeError, {failed->path}), say);
    }
    return inputs.termsOfServiceAgreed ? normalMenu(inputs, say) : welcomeMenu(say);
}

std::optional<std::string>
managedCompanyName(const std::optional<settings::LoadedSettings>& loadedSettings) {
    if (!loadedSettings || !settings::isManaged(loadedSettings->sourcePath)) {
        return std::nullopt;
    }
    return loadedSettings->settings.main().companyName;
}

StatusMenu statusMenuFor(const platform::Platform& mac, PlistStatus plistStatus,
                         bool termsOfServiceAgreed,
                         const std::optional<settings::LoadedSettings>& loadedSettings) {
    const StatusMenuInputs inputs{std::move(plistStatus), termsOfServiceAgreed,
                                  managedCompanyName(loadedSettings), readRuntimeStatus(mac),
                                  ScheduleState(mac).matchingSkip()};
    return buildStatusMenu(inputs, settings::Localization(mac));
}

} // namespace veltrane::agent
