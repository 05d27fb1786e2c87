#include "plist/Value.hpp"

#include <algorithm>
#include <cstdint>

namespace veltrane::plist {

namespace {

// Ranks lead bytes so that byte-wise comparison of valid UTF-8 gives UTF-16 code-unit order: the
// four-byte leads (F0..F4, written as surrogates in UTF-16) move below EE and EF (U+E000..U+FFFF).
// The mapping is a bijection, so any byte strings still compare as a strict total order.
unsigned rank(char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 0xEE || byte == 0xEF) {
        return byte + 0x10u;
    }
    if (byte >= 0xF0) {
        return byte - 0x02u;
    }
    return byte;
}

} // namespace

bool KeyOrder::operator()(std::string_view left, std::string_view right) const {
    const auto [l, r] = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    if (r == right.end()) {
        return false;
    }
    if (l == left.end()) {
        return true;
    }
    return rank(*l) < rank(*r);
}

const char* typeName(const Value& value) {
    struct ElementName {
        const char* operator()(bool) const { return "boolean"; }
        const char* operator()(std::int64_t) const { return "integer"; }
        const char* operator()(double) const { return "real"; }
        const char* operator()(const std::string&) const { return "string"; }
        const char* operator()(const Date&) const { return "date"; }
        const char* operator()(const Data&) const { return "data"; }
        const char* operator()(const Array&) const { return "array"; }
        const char* operator()(const Dictionary&) const { return "dict"; }
    };
    return std::visit(ElementName{}, value.variant());
}

} // namespace veltrane::plist
