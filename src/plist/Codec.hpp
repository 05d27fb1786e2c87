#pragma once

#include "plist/Value.hpp"
#include "support/Expected.hpp"

#include <string>
#include <string_view>

namespace veltrane::plist {

// Reads an XML or a binary property list, chosen by the data's signature ("bplist00" is binary).
// Strict: anything the platform's own reader would refuse (and a few things libplist lets through,
// such as <integer>abc</integer>) is an Error naming where it went wrong. Both formats meet the
// same rules: integers within 64 bits, dates in years 0000 to 9999, strings in UTF-8 without NUL,
// keys unique, containers nested at most 512 deep.
//
// A message quotes the text it went wrong on, unless `valueText` withholds what a value holds: a
// file of secrets is read so, and its messages name what is wrong, where (the root's own item and
// the line) and no text of a value, nor a key inside one.
enum class ValueText { quoted, withheld };
Expected<Value> parse(std::string_view data, ValueText valueText = ValueText::quoted);
Expected<Value> parseXml(std::string_view data, ValueText valueText = ValueText::quoted);
Expected<Value> parseBinary(std::string_view data, ValueText valueText = ValueText::quoted);
// The same for a property list whose root must be a dictionary.
Expected<Dictionary> parseDictionary(std::string_view data,
                                     ValueText valueText = ValueText::quoted);

// The XML 1.0 text the platform's encoder writes for the tree, byte for byte. Dates lose their
// fraction of a second, as on the platform; one outside years 0000 to 9999 (which no reader here
// returns) is written as the nearest date inside them.
std::string writeXml(const Value& root);

} // namespace veltrane::plist
