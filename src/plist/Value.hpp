#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrane::plist {

// A property-list date as the platform holds it: seconds since 2001-01-01T00:00:00Z.
struct Date {
    double secondsSinceReference = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

struct Data {
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Data&, const Data&) = default;
};

// The order the platform sorts dictionary keys in: by UTF-16 code unit, not by UTF-8 byte. The two
// differ only where a character beyond U+FFFF meets one in U+E000..U+FFFF.
struct KeyOrder {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const;
};

class Value;
using Array = std::vector<Value>;
// Keys are unique and kept sorted, which is also the order the platform's encoder writes them in.
using Dictionary = std::map<std::string, Value, KeyOrder>;

// One node of a property-list tree.
class Value {
public:
    using Variant =
        std::variant<bool, std::int64_t, double, std::string, Date, Data, Array, Dictionary>;

    Value(bool v) : v_(v) {}
    Value(std::int64_t v) : v_(v) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(Date v) : v_(v) {}
    Value(Data v) : v_(std::move(v)) {}
    Value(Array v) : v_(std::move(v)) {}
    Value(Dictionary v) : v_(std::move(v)) {}

    template <class T> bool is() const { return std::holds_alternative<T>(v_); }
    // Null when the value is of another type.
    template <class T> const T* as() const { return std::get_if<T>(&v_); }
    template <class T> T* as() { return std::get_if<T>(&v_); }

    const Variant& variant() const { return v_; }
    friend bool operator==(const Value&, const Value&) = default;

private:
    Variant v_;
};

// The name a type has in the XML format ("integer", "dict", ...; "boolean" for <true/> and
// <false/>), for error messages. It depends on the type only, not on the value.
const char* typeName(const Value& value);

// The value under a key when it has the type T; a value of another type counts as absent.
template <class T> std::optional<T> valueOf(const Dictionary& dictionary, std::string_view key) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end() || !found->second.is<T>()) {
        return std::nullopt;
    }
    return *found->second.as<T>();
}

} // namespace veltrane::plist
