#pragma once

#include "support/Expected.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace veltrane::plist::detail {

// One object of a binary property list as stored: its marker byte (type in the high nibble), the
// element count of data, a string or a container, and the bytes after that header.
struct BinaryObject {
    std::uint8_t marker = 0;
    std::uint64_t count = 0;
    std::string_view body;
};

// The objects of a binary property list read straight from the bytes, for what libplist 2.2 does
// not report faithfully. Every read is bounds-checked against the file.
class BinaryObjectTable {
public:
    static Expected<BinaryObjectTable> open(std::string_view file);

    std::uint64_t rootIndex() const { return root_; }
    Expected<BinaryObject> object(std::uint64_t index) const;
    // The index of the n-th object a container refers to; a dictionary lists its keys, then values.
    Expected<std::uint64_t> reference(const BinaryObject& container, std::uint64_t n) const;

    // Refuses, without recursing, what libplist 2.2 would choke on: containers nested deeper than
    // maxDepth (it recurses once per level, with no limit), an object that contains itself, and
    // more than maxObjects objects once shared ones are copied out (it copies each reference).
    Expected<Done> checkShape(int maxDepth, std::uint64_t maxObjects) const;

private:
    std::string_view file_;
    std::size_t offsetSize_ = 0;
    std::size_t referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t root_ = 0;
    std::uint64_t tableOffset_ = 0;
};

// The first width (at most 8) bytes as a big-endian unsigned number; bytes must hold them.
std::uint64_t bigEndian(std::string_view bytes, std::size_t width);

} // namespace veltrane::plist::detail
