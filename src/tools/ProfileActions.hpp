#pragma once

#include "platform/MacPaths.hpp"
#include "settings_window/model/LocalizedText.hpp"
#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"
#include "support/Expected.hpp"

#include <string_view>

namespace veltrane::tools {

enum class PppcProfileKind { Full, NotificationsOnly };

// A profile of the bundle and how it is exported.
struct PppcProfile {
    std::string_view resource;
    std::string_view proposedName;
    settings_window::LocalizedText panelTitle;
    settings_window::LocalizedText panelMessage;
    std::string_view successLine;
    std::string_view failureLine;
};

// The full profile (Full Disk Access and notifications) and the notifications-only one.
const PppcProfile& pppcProfile(PppcProfileKind kind);

// Copies the profile to the destination (Mac paths): through a temporary file beside it, renamed
// over whatever is there, so that a failed copy leaves the old file. The source itself is never a
// destination.
Expected<Done> copyProfile(const platform::MacPaths& paths, std::string_view source,
                           std::string_view destination);

// The Extras tab's PPPC profiles: both exported as they ship, the notifications-only one also
// handed to macOS for installation. Lives as long as the panels it opens.
class ProfileActions {
public:
    ProfileActions(const settings_window::ToolTabContext& context,
                   settings_window::Prompts& prompts)
        : context_(context), prompts_(prompts) {}

    void exportVeltraneProfile();
    void exportNotificationsProfile();
    void installNotificationsProfile();

private:
    void exportProfile(const PppcProfile& profile);
    // The profile's Mac path; none (logged and told) when the bundle lacks it.
    [[nodiscard]] std::optional<std::string> locate(const PppcProfile& profile);

    const settings_window::ToolTabContext& context_;
    settings_window::Prompts& prompts_;
};

} // namespace veltrane::tools
