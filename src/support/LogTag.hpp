#pragma once

#include <string>
#include <string_view>

namespace veltrane {

// Whose log line it is: the Major Mode engine's lines carry "[Major]" after their marker, the
// minor engine's nothing. Operations that both engines share take the tag of their caller.
class LogTag {
public:
    constexpr LogTag() = default;
    constexpr explicit LogTag(std::string_view text) : text_(text) {}

    // The marker (for example "ℹ️  "), the tag, then the rest.
    std::string line(std::string_view marker, std::string_view rest) const {
        std::string text(marker);
        text += text_;
        text += rest;
        return text;
    }

private:
    std::string_view text_;
};

inline constexpr LogTag minorTag{};
inline constexpr LogTag majorTag{"[Major] "};

} // namespace veltrane
