#pragma once

#include "plist/Value.hpp"
#include "support/Expected.hpp"

#include <cstdint>
#include <string>
#include <string_view>

// The text inside XML property-list elements, read as strictly as the platform reads it. Messages
// describe the text only; the caller says which element and where. Where a message quotes the
// text, the error's cause says what is wrong without it.
namespace veltrane::plist::detail {

// Decimal only, optional sign, leading whitespace allowed and trailing refused (as the platform).
Expected<std::int64_t> parseIntegerText(std::string_view text);

// The platform's spellings of NaN and the infinities, or a decimal floating-point number.
Expected<double> parseRealText(std::string_view text);

// Base64 with correct padding; whitespace (line breaks, indentation) between characters is skipped.
Expected<Data> decodeBase64(std::string_view text);

// Replaces the five predefined entities and character references; any other '&' is an error.
Expected<std::string> decodeEntities(std::string_view text);

} // namespace veltrane::plist::detail
