/*
 * Turns the raw text of XML property-list elements into values: decimal integers, reals, base64
 * data, and strings with entity and character references expanded. Each function takes the whole
 * text and returns an Expected whose Error message quotes the text, cut short by quoted, while its
 * cause, where set, says the same without it. The helpers trim leading whitespace, give strtod a
 * fixed C locale, encode code points as UTF-8, expand one reference and map base64 characters to
 * six-bit values.
 */
#include "plist/XmlText.hpp"

#include "plist/ReadSupport.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>

namespace veltrane::plist::detail {

namespace {

constexpr std::string_view kXmlWhitespace = " \t\r\n";

// Only the front is trimmed; trailing whitespace stays and fails the callers' character checks, so
// "12 " is not an integer. All-whitespace text becomes empty.
std::string_view withoutLeadingWhitespace(std::string_view text) {
    const auto first = text.find_first_not_of(kXmlWhitespace);
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// strtod in the "C" locale, as the platform scans reals: the process locale (which a UI toolkit
// may set to one with a decimal comma) must not change how a file reads.
locale_t cLocale() {
    // Created once on first use, thread-safely as a function-local static, and kept for the life
    // of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// Callers pass only scalar values up to U+10FFFF; e.g. U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The text between '&' and ';'. NUL is refused although the platform takes it: no string here may
// hold one, whichever format it came from.
std::optional<std::string> expandReference(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"apos", "'"}, {"quot", "\""}};
    for (const auto& [entity, replacement] : kEntities) {
        if (name == entity) {
            return std::string(replacement);
        }
    }
    // Any name other than the five must be '#' and digits; an empty name or a lone "#" is refused
    // here.
    if (name.size() < 2 || name[0] != '#') {
        return std::nullopt;
    }
    // Only a lowercase x marks hex, so "#X41" is read as decimal and fails on the X.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t code = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // Refused: no digits, anything after them, a value too big for 32 bits, code 0, anything above
    // U+10FFFF, and the surrogates, which UTF-8 cannot hold. "#x1F600" passes and becomes four
    // bytes.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    std::string out;
    appendUtf8(out, code);
    return out;
}

constexpr std::array<std::int8_t, 256> kBase64Values = [] {
    std::array<std::int8_t, 256> values{};
    // Every byte outside the alphabet, '=' included, maps to -1, which the decoder refuses.
    values.fill(-1);
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return values;
}();

} // namespace

Expected<std::int64_t> parseIntegerText(std::string_view text) {
    std::string_view number = withoutLeadingWhitespace(text);
    const bool negative = !number.empty() && number.front() == '-';
    if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
        number.remove_prefix(1);
    }
    // After one optional sign only digits may follow, so "+-5", "0x10" and "1e3" are refused;
    // leading zeros are fine.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) {
        return Error{quoted(text) + " is not a decimal integer", "is not a decimal integer"};
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), magnitude);
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // A negative number may reach one more than INT64_MAX: "-9223372036854775808" gives magnitude
    // 2^63 and passes, while the same digits without the sign fail.
    if (error != std::errc{} || magnitude > kMax + (negative ? 1 : 0)) {
        return Error{quoted(text) + " is outside the 64-bit integer range",
                     "is outside the 64-bit integer range"};
    }
    // Unsigned negation wraps 2^63 to itself, which converts to INT64_MIN; "-0" gives 0.
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

Expected<double> parseRealText(std::string_view text) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    static constexpr std::pair<std::string_view, double> kSpellings[] = {
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"+infinity", kInfinity},
        {"-infinity", -kInfinity},
        {"infinity", kInfinity},
        {"-inf", -kInfinity},
        {"inf", kInfinity},
        {"+inf", kInfinity}};
    // The whole text must match a spelling, ignoring case, with nothing around it: "NaN" and
    // "-INF" pass, " nan" and "+nan" do not.
    for (const auto& [spelling, value] : kSpellings) {
        if (equalsIgnoringCase(text, spelling)) {
            return value;
        }
    }
    // Only characters a decimal number uses reach strtod, so it cannot take hex, "inf" or "nan".
    const std::string number(withoutLeadingWhitespace(text));
    const Error notANumber{quoted(text) + " is not a number", "is not a number"};
    if (number.empty() || number.find_first_not_of("+-.0123456789eE") != std::string::npos) {
        return notANumber;
    }
    char* end = nullptr;
    const double value = strtod_l(number.c_str(), &end, cLocale());
    // strtod_l must use every character, so "1e", "1.2.3" and "+-1" are refused.
    if (end != number.c_str() + number.size()) {
        return notANumber;
    }
    return value;
}

Expected<Data> decodeBase64(std::string_view text) {
    std::string symbols;
    for (char c : text) {
        if (kXmlWhitespace.find(c) == std::string_view::npos) {
            symbols += c;
        }
    }
    // Trailing '=' signs are the padding; text of '=' only counts wholly as padding, so "===="
    // fails the check below.
    const auto lastSymbol = symbols.find_last_not_of('=');
    const std::size_t padding =
        symbols.size() - (lastSymbol == std::string::npos ? 0 : lastSymbol + 1);
    // Empty text passes and yields empty data; "QQ==" has four symbols and padding 2.
    if (symbols.size() % 4 != 0 || padding > 2) {
        return Error{"base64 of " + std::to_string(symbols.size()) +
                     " characters is not correctly padded"};
    }
    Data data;
    std::vector<std::uint8_t>& bytes = data.bytes;
    bytes.reserve(symbols.size() / 4 * 3);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < symbols.size() - padding; ++i) {
        const std::int8_t value = kBase64Values[static_cast<unsigned char>(symbols[i])];
        if (value < 0) {
            return Error{"base64 holds the character " + quoted(symbols.substr(i, 1)),
                         "base64 holds a character outside its alphabet"};
        }
        // group gathers six bits per symbol, older bits shifting out of the top; after each fourth
        // symbol its low 24 bits are the three bytes.
        group = group << 6 | static_cast<std::uint32_t>(value);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
        }
    }
    // The rest of a short group: two symbols (12 bits) give one byte, three (18 bits) give two.
    // For "QQ==", group = 16<<6|16 = 1040, and 1040>>4 = 0x41.
    if (padding == 2) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (padding == 1) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return data;
}

// Copies the text between references and expands each "&...;". The name runs to the next ';', so a
// stray '&' in "a & b;" takes " b" as its name and is refused, as are "&;" and an '&' with no ';'
// after it.
Expected<std::string> decodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (auto amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', from)) {
        out.append(text.substr(from, amp - from));
        const auto semicolon = text.find(';', amp);
        if (semicolon == std::string_view::npos) {
            return Error{quoted(text.substr(amp)) + " is an unterminated reference",
                         "holds an unterminated reference"};
        }
        const std::string_view reference = text.substr(amp, semicolon - amp + 1);
        const auto expanded = expandReference(reference.substr(1, reference.size() - 2));
        if (!expanded) {
            return Error{quoted(reference) + " is not an entity or character reference",
                         "holds what is not an entity or character reference"};
        }
        out += *expanded;
        from = semicolon + 1;
    }
    out.append(text.substr(from));
    return out;
}

} // namespace veltrane::plist::detail
