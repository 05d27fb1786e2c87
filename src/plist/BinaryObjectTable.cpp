/*
 * Locates and decodes the objects of a bplist00 file by index, checking every offset against the
 * object area between the header and the offset table. open reads and checks the trailer once.
 * object decodes one marker, its count and its body. reference reads a container's child indices
 * from that body. checkShape walks the reference graph from the root without recursion and rejects
 * cycles, deep nesting and oversized expansion. The table holds only a view of the file, so the
 * bytes must outlive it.
 */
#include "plist/BinaryObjectTable.hpp"

#include <algorithm>

namespace veltrane::plist::detail {

namespace {

constexpr std::string_view kSignature = "bplist00";
// The trailer: after six bytes not read here come the offset width and the reference width, then
// three 8-byte big-endian fields for the object count, the root index and the offset table's
// position.
constexpr std::size_t kTrailerSize = 32;

// Data, strings and containers carry a count: in the marker's low nibble, or when that is 0xF in
// an integer object that follows.
bool hasCount(std::uint8_t marker) {
    switch (marker & 0xF0) {
    case 0x40: // data
    case 0x50: // ASCII string
    case 0x60: // UTF-16 string
    case 0xA0: // array
    case 0xC0: // set
    case 0xD0: // dictionary
        return true;
    default:
        return false;
    }
}

// How many references follow a container's header; none for any other object.
std::uint64_t referenceCount(const BinaryObject& object) {
    switch (object.marker & 0xF0) {
    case 0xA0:
    case 0xC0:
        return object.count;
    case 0xD0:
        // A dictionary stores count key references followed by count value references.
        return 2 * object.count;
    default:
        return 0;
    }
}

bool isContainer(const BinaryObject& object) {
    const auto kind = object.marker & 0xF0;
    return kind == 0xA0 || kind == 0xC0 || kind == 0xD0;
}

Error malformed(std::string_view what) {
    return Error{"malformed binary property list: " + std::string(what)};
}

} // namespace

// Example: the bytes 0x01 0x02 with width 2 give 0x0102 = 258.
std::uint64_t bigEndian(std::string_view bytes, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
    }
    return value;
}

Expected<BinaryObjectTable> BinaryObjectTable::open(std::string_view file) {
    // The size check guarantees the trailer fits after the signature, so no trailer byte is read
    // from a shorter file.
    if (!file.starts_with(kSignature) || file.size() < kSignature.size() + kTrailerSize) {
        return Error{"not a binary property list: no bplist00 header and trailer"};
    }
    const std::string_view trailer = file.substr(file.size() - kTrailerSize);
    BinaryObjectTable table;
    table.file_ = file;
    table.offsetSize_ = static_cast<std::uint8_t>(trailer[6]);
    table.referenceSize_ = static_cast<std::uint8_t>(trailer[7]);
    table.objectCount_ = bigEndian(trailer.substr(8), 8);
    table.root_ = bigEndian(trailer.substr(16), 8);
    table.tableOffset_ = bigEndian(trailer.substr(24), 8);

    const std::uint64_t tableEnd = file.size() - kTrailerSize;
    if (table.offsetSize_ < 1 || table.offsetSize_ > 8 || table.referenceSize_ < 1 ||
        table.referenceSize_ > 8) {
        return malformed("offset or reference size out of range");
    }
    // The count is bounded by the table bytes before the trailer divided by the entry width, so
    // every index below objectCount_ reads an entry inside the file. For example, 100 bytes with
    // 2-byte offsets allow at most 50 objects. Dividing avoids the overflow that multiplying count
    // by width could cause.
    if (table.tableOffset_ < kSignature.size() || table.tableOffset_ > tableEnd ||
        table.objectCount_ == 0 ||
        table.objectCount_ > (tableEnd - table.tableOffset_) / table.offsetSize_ ||
        table.root_ >= table.objectCount_) {
        return malformed("offset table outside the file");
    }
    return table;
}

Expected<BinaryObject> BinaryObjectTable::object(std::uint64_t index) const {
    if (index >= objectCount_) {
        return malformed("object reference past the object count");
    }
    // open's bound keeps this entry wholly before the trailer.
    const std::uint64_t offset =
        bigEndian(file_.substr(tableOffset_ + index * offsetSize_), offsetSize_);
    // An object must start after the signature and before the offset table, so the marker byte at
    // offset exists.
    if (offset < kSignature.size() || offset >= tableOffset_) {
        return malformed("object offset outside the object area");
    }
    BinaryObject object;
    object.marker = static_cast<std::uint8_t>(file_[offset]);
    // rest stops at the offset table, so no object's body reaches into the table or the trailer.
    std::string_view rest = file_.substr(offset + 1, tableOffset_ - offset - 1);
    object.count = object.marker & 0x0F;
    if (hasCount(object.marker) && object.count == 0x0F) {
        const auto lengthMarker = rest.empty() ? 0 : static_cast<std::uint8_t>(rest[0]);
        // The length integer's low nibble is log2 of its byte width. For example, 0x11 0x01 0x2C
        // means a 2-byte count of 0x012C = 300.
        const std::size_t width = std::size_t{1} << (lengthMarker & 0x0F);
        if ((lengthMarker & 0xF0) != 0x10 || width > 8 || rest.size() < 1 + width) {
            return malformed("bad object length");
        }
        object.count = bigEndian(rest.substr(1), width);
        rest.remove_prefix(1 + width);
    }
    object.body = rest;
    // Bounds the count before anything multiplies it.
    if (isContainer(object) && object.count > rest.size() / referenceSize_) {
        return malformed("container references outside the object area");
    }
    return object;
}

Expected<std::uint64_t> BinaryObjectTable::reference(const BinaryObject& container,
                                                     std::uint64_t n) const {
    // Dividing the body instead of multiplying n keeps a huge n from wrapping; any n past the last
    // whole reference is refused.
    if (n >= container.body.size() / referenceSize_) {
        return malformed("container references outside the object area");
    }
    return bigEndian(container.body.substr(n * referenceSize_), referenceSize_);
}

Expected<Done> BinaryObjectTable::checkShape(int maxDepth, std::uint64_t maxObjects) const {
    // Depth-first with an explicit stack; each object is measured once and shared ones reuse it.
    struct Measure {
        int height = -1; // containers on the longest chain down from here; -1 before measuring
        bool open = false;
        std::uint64_t objects = 0; // saturates at maxObjects + 1
    };
    struct Frame {
        std::uint64_t index;
        BinaryObject object;
        std::uint64_t next = 0;
        int height = 0;
        std::uint64_t objects = 1;
    };
    // There is one Measure per object number. open marks the objects on the current path from the
    // root, so meeting an open one again means a cycle.
    std::vector<Measure> measures(objectCount_);
    std::vector<Frame> stack;
    const auto enter = [&](std::uint64_t index) -> Expected<Done> {
        auto entered = object(index);
        if (!entered) {
            return entered.error();
        }
        measures[index].open = true;
        stack.push_back(Frame{index, *entered});
        return Done{};
    };
    // Adds a finished child's height and object count into its parent, capping the count at
    // maxObjects + 1 so that sums over widely shared subtrees cannot overflow.
    const auto fold = [&](Frame& parent, const Measure& child) {
        parent.height = std::max(parent.height, child.height);
        parent.objects = std::min(parent.objects + child.objects, maxObjects + 1);
    };
    if (auto entered = enter(root_); !entered) {
        return entered.error();
    }
    while (!stack.empty()) {
        // Taken afresh on each turn, because the push_back in enter may reallocate the stack and
        // invalidate an older reference.
        Frame& top = stack.back();
        if (top.next < referenceCount(top.object)) {
            auto child = reference(top.object, top.next++);
            if (!child) {
                return child.error();
            }
            if (*child >= objectCount_) {
                return malformed("object reference past the object count");
            }
            if (measures[*child].open) {
                return malformed("an object contains itself");
            }
            // An already measured shared object adds its full count again, as each copy would, but
            // is not walked a second time.
            if (measures[*child].height >= 0) {
                fold(top, measures[*child]);
            } else if (auto entered = enter(*child); !entered) {
                return entered.error();
            }
            continue;
        }
        Measure& done = measures[top.index];
        // Height counts this object itself only if it is a container. An array holding a
        // dictionary of strings gets 0 for the strings, 1 for the dictionary and 2 for the array.
        done = Measure{top.height + (isContainer(top.object) ? 1 : 0), false, top.objects};
        if (done.height > maxDepth) {
            return Error{"containers nest deeper than " + std::to_string(maxDepth)};
        }
        if (done.objects > maxObjects) {
            return Error{"binary property list expands to more than " + std::to_string(maxObjects) +
                         " objects"};
        }
        // done refers into measures, not the stack, so it stays valid after the pop when it is
        // folded into the parent.
        stack.pop_back();
        if (!stack.empty()) {
            fold(stack.back(), done);
        }
    }
    return Done{};
}

} // namespace veltrane::plist::detail
