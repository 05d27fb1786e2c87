/*
 * Picks the reader by the data's first eight bytes. parseDictionary moves the root out when it is
 * a dictionary and otherwise names the root's type in the error.
 */
#include "plist/Codec.hpp"

namespace veltrane::plist {

Expected<Value> parse(std::string_view data, ValueText valueText) {
    return data.starts_with("bplist00") ? parseBinary(data, valueText) : parseXml(data, valueText);
}

Expected<Dictionary> parseDictionary(std::string_view data, ValueText valueText) {
    auto root = parse(data, valueText);
    if (!root) {
        return root.error();
    }
    if (auto* dictionary = root->as<Dictionary>()) {
        return std::move(*dictionary);
    }
    return Error{std::string("the root is ") + typeName(*root) + ", not a dict"};
}

} // namespace veltrane::plist
