#pragma once

#include "settings_window/model/LocalizedText.hpp"

#include <string_view>

namespace veltrane::tools {

enum class PackageKind { Settings, LaunchAgent, HeadlessLaunchAgent };

// What sets the three installer packages apart; everything else they share.
struct PackageSpec {
    settings_window::LocalizedText panelTitle;
    settings_window::LocalizedText panelMessage;
    settings_window::LocalizedText panelPrompt;
    std::string_view proposedName;
    std::string_view workFolderPrefix;
    std::string_view payloadFile; // below the payload root, which is installed at "/"
    std::string_view identifier;
    std::string_view errorDomain;
    bool hasPostinstall;
    settings_window::LocalizedText utf8Failure; // launch-agent packages only
    std::string_view successLine;
    std::string_view failureLine;
};

const PackageSpec& packageSpec(PackageKind kind);

} // namespace veltrane::tools
