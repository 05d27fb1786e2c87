#pragma once

#include "platform/PlatformFwd.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::agent {

// The bundle's Terms.txt in the user's language, else the English one, else a fixed text naming
// the support address; each "{{EFFECTIVE_DATE}}" becomes today's date in the long date style.
std::string loadTermsText(const platform::Platform& mac);

// The first settings file of the search order that exists; none is created.
std::optional<std::string> findSettingsPlistPath(const platform::Platform& mac);

// Records the agreement in element 0 of Main_Settings of that file, the rest of the file as it
// was decoded; the file is replaced atomically and keeps its mode, or left as it was. Logged.
[[nodiscard]] bool writeTermsAgreement(const platform::Platform& mac);

} // namespace veltrane::agent
