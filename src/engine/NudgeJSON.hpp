#pragma once

#include "settings/SettingsTree.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

// Nudge's configuration text, assembled line by line in Nudge's member order. Setting texts go
// in as they are, so that the backslash-n pairs of the default texts become JSON escapes; only
// what would break the JSON (a bare quote or backslash, a control character) is escaped.

// The minor-update variant.
std::string renderNudgeJSON(const settings::NudgeSettings& nudge, const std::string& logoPath,
                            const std::string& enforcementDate, const std::string& targetVersion);

// The Major Mode variant: Nudge fetches the upgrade and points at the installer application.
std::string renderMajorNudgeJSON(const settings::NudgeSettings& nudge, const std::string& deadline,
                                 const std::string& minimumVersion,
                                 const std::string& installerAppPath, bool actionButton,
                                 const std::string& actionURL);

// A bundle-identifier list setting as its items: a JSON array of texts, else the whole trimmed
// text as one item ("com.a, com.b" is one), none for an absent or blank setting.
std::vector<std::string> parseBundleIDList(const std::optional<std::string>& setting);

// "[]", or one item a line at the indentation plus two spaces and "]" at the indentation.
std::string renderJSONStringArray(const std::vector<std::string>& items, std::string_view indent);

// The text as JSON string content: valid escapes stay as they are, anything that would end or
// break the string is escaped.
std::string jsonStringContent(std::string_view text);

} // namespace veltrane::engine
