/*
 * Turns a binary property list into a Value tree. It walks libplist's parsed nodes and, in step,
 * the same objects in a BinaryObjectTable, so each node can be checked and partly re-read from its
 * own bytes. parseBinary orders the work: open the table, check the size and shape without
 * recursion, load libplist, parse, then convert from the root index. convert dispatches on the
 * node type once node and object agree in kind. array and dictionary recurse through convert,
 * taking each child's index from the container's references and extending the path shown in
 * errors.
 */
#include "plist/BinaryObjectTable.hpp"
#include "plist/Codec.hpp"
#include "plist/DateText.hpp"
#include "plist/PlistLibrary.hpp"
#include "plist/ReadSupport.hpp"

#include <bit>
#include <cstdlib>
#include <limits>
#include <memory>

// libplist 2.2 parses the file; each of its nodes is matched with the object it came from, whose
// own bytes are read where libplist's answer is not faithful:
// - dates: libplist hands out whole 32-bit seconds (undefined outside 1932..2069) and
//   microseconds, so the stored double is read instead;
// - 16-byte integers: libplist hands out their low 64 bits only;
// - sets: libplist reads them as arrays;
// - strings: libplist cuts ASCII strings, and every key, at a NUL, and drops unpaired UTF-16
//   surrogates.
namespace veltrane::plist {

namespace {

using detail::BinaryObject;

// A settings or state file holds far fewer; the cap only stops a small file whose shared
// references would copy out into an enormous tree.
constexpr std::uint64_t kMaxObjects = std::uint64_t{1} << 22;

// Frees a node through the loaded library's plist_free. The function is carried as a pointer
// because the library is bound at run time.
struct PlistFree {
    decltype(&plist_free) free;
    void operator()(plist_t node) const { free(node); }
};
// Releases what libplist hands the caller to free with free(): here the iterators and the copied
// dictionary keys.
struct MallocFree {
    void operator()(void* memory) const { std::free(memory); }
};
using Node = std::unique_ptr<void, PlistFree>;
template <class T> using Malloced = std::unique_ptr<T, MallocFree>;

// The high-nibble type markers of the binary format; the low nibble holds further detail such as a
// size.
enum Marker : std::uint8_t {
    kSimple = 0x00,
    kInteger = 0x10,
    kReal = 0x20,
    kDate = 0x30,
    kData = 0x40,
    kAsciiString = 0x50,
    kUtf16String = 0x60,
    kUid = 0x80,
    kArray = 0xA0,
    kSet = 0xC0,
    kDictionary = 0xD0,
};

bool isString(const BinaryObject& object) {
    return (object.marker & 0xF0) == kAsciiString || (object.marker & 0xF0) == kUtf16String;
}

// Guards the matching of nodes to objects: both must be of the same kind.
bool sameKind(plist_type type, const BinaryObject& object) {
    const auto kind = static_cast<std::uint8_t>(object.marker & 0xF0);
    switch (type) {
    case PLIST_BOOLEAN:
        return kind == kSimple;
    case PLIST_UINT:
        return kind == kInteger;
    case PLIST_REAL:
        return kind == kReal;
    case PLIST_DATE:
        return kind == kDate;
    case PLIST_DATA:
        return kind == kData;
    case PLIST_STRING:
        return isString(object);
    case PLIST_ARRAY:
        // libplist reports a set as an array, so either marker matches here; convert then refuses
        // the set.
        return kind == kArray || kind == kSet;
    case PLIST_DICT:
        return kind == kDictionary;
    case PLIST_UID:
        return kind == kUid;
    default:
        return false;
    }
}

class BinaryConverter {
public:
    BinaryConverter(const PlistLibrary& plist, const detail::BinaryObjectTable& table,
                    ValueText valueText)
        : plist_(plist), table_(table), valueText_(valueText) {}

    // path locates the value in error messages and is empty for the root.
    Expected<Value> convert(plist_t node, std::uint64_t index, const std::string& path) const {
        const auto object = table_.object(index);
        if (!object) {
            return failure(path, object.error().message);
        }
        const plist_type type = plist_.get_node_type(node);
        // If the kinds differ, index no longer names this node's object, and reading its bytes
        // would answer for some other value.
        if (!sameKind(type, *object)) {
            return failure(path, "libplist and the file disagree about an object's type");
        }
        switch (type) {
        case PLIST_BOOLEAN: {
            std::uint8_t flag = 0;
            plist_.get_bool_val(node, &flag);
            return Value(flag != 0);
        }
        case PLIST_UINT:
            return integer(node, *object, path);
        case PLIST_REAL: {
            double number = 0;
            plist_.get_real_val(node, &number);
            return Value(number);
        }
        case PLIST_DATE:
            return date(*object, path);
        case PLIST_STRING:
            return string(node, *object, path);
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const auto* bytes =
                reinterpret_cast<const std::uint8_t*>(plist_.get_data_ptr(node, &length));
            // An empty data object may come back with a null pointer and gives an empty Data; a
            // null pointer with a nonzero length is refused.
            if (bytes == nullptr && length > 0) {
                return failure(path, "libplist returned data without its bytes");
            }
            return Value(Data{std::vector<std::uint8_t>(bytes, bytes + length)});
        }
        case PLIST_ARRAY:
            if ((object->marker & 0xF0) == kSet) {
                return failure(path, "a set is not a property-list value");
            }
            return array(node, *object, path);
        case PLIST_DICT:
            return dictionary(node, *object, path);
        // sameKind accepts none of the types missing from this switch, so only PLIST_UID reaches
        // here.
        default: // PLIST_UID, a keyed-archiver reference
            return failure(path, "a UID is not a property-list value");
        }
    }

private:
    // At path P the message ends with " (at P)"; the root's empty path adds nothing.
    static Error failure(std::string_view path, std::string message) {
        if (!path.empty()) {
            message += " (at " + std::string(path) + ")";
        }
        return Error{std::move(message)};
    }

    // The format stores 1-, 2- and 4-byte integers unsigned and 8-byte ones as signed two's
    // complement; libplist returns the bits unsigned either way, so the cast restores the sign.
    Expected<Value> integer(plist_t node, const BinaryObject& object, std::string_view path) const {
        // A low nibble of 4 means 2^4 = 16 bytes, so both halves are read from the file. The value
        // fits an int64 only when the high half is the sign extension of the low half: high 0 with
        // low at most INT64_MAX, or high all ones with low above it. For example, -1 is stored as
        // all ones in both halves.
        if ((object.marker & 0x0F) == 4) {
            if (object.body.size() < 16) {
                return failure(path, "integer object shorter than 16 bytes");
            }
            const std::uint64_t high = detail::bigEndian(object.body, 8);
            const std::uint64_t low = detail::bigEndian(object.body.substr(8), 8);
            constexpr auto kMax =
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            const bool fits = (high == 0 && low <= kMax) ||
                              (high == std::numeric_limits<std::uint64_t>::max() && low > kMax);
            if (!fits) {
                return failure(path, "integer outside the 64-bit range");
            }
            return Value(static_cast<std::int64_t>(low));
        }
        std::uint64_t bits = 0;
        plist_.get_uint_val(node, &bits);
        return Value(static_cast<std::int64_t>(bits));
    }

    Expected<Value> date(const BinaryObject& object, std::string_view path) const {
        if (object.body.size() < 8) {
            return failure(path, "date object shorter than 8 bytes");
        }
        // The 8 bytes are an IEEE-754 double of seconds since 2001; they are bit-cast, not
        // converted.
        const Date date{std::bit_cast<double>(detail::bigEndian(object.body, 8))};
        if (!detail::isSupportedDate(date)) {
            // With withheld value text, the number of seconds is left out of the message.
            return failure(path, valueText_ == ValueText::quoted
                                     ? "date " + std::to_string(date.secondsSinceReference) +
                                           " s from 2001 is outside years 0000 to 9999"
                                     : "date outside years 0000 to 9999");
        }
        return Value(date);
    }

    // No string here may hold NUL, whichever format it came from; libplist could not return one
    // whole anyway.
    static Expected<Done> checkString(const BinaryObject& object, std::string_view path) {
        // For an ASCII string, count is in bytes; for UTF-16 it is in 2-byte units, hence the two
        // different bounds.
        if ((object.marker & 0xF0) == kAsciiString) {
            if (object.count > object.body.size()) {
                return failure(path, "string runs past the object area");
            }
            for (char c : object.body.substr(0, object.count)) {
                if (c == '\0' || static_cast<std::uint8_t>(c) >= 0x80) {
                    return failure(path, "ASCII string holds a NUL or non-ASCII byte");
                }
            }
            return Done{};
        }
        if (object.count > object.body.size() / 2) {
            return failure(path, "string runs past the object area");
        }
        for (std::uint64_t i = 0; i < object.count; ++i) {
            const std::uint64_t unit = detail::bigEndian(object.body.substr(2 * i), 2);
            // A high surrogate (D800 to DBFF) must be followed by a low one (DC00 to DFFF), and
            // the pair is stepped over together; a low one met on its own is unpaired. For
            // example, D83D DE00 passes, while DE00 alone or D83D 0041 is refused.
            const bool high = unit >= 0xD800 && unit <= 0xDBFF;
            const bool lowFollows =
                high && i + 1 < object.count &&
                (detail::bigEndian(object.body.substr(2 * i + 2), 2) & 0xFC00) == 0xDC00;
            if (unit == 0) {
                return failure(path, "string holds a NUL character");
            }
            if ((high && !lowFollows) || (unit >= 0xDC00 && unit <= 0xDFFF)) {
                return failure(path, "string holds an unpaired UTF-16 surrogate");
            }
            // Skips the low half, which was already checked as part of the pair.
            i += high ? 1 : 0;
        }
        return Done{};
    }

    Expected<Value> string(plist_t node, const BinaryObject& object, std::string_view path) const {
        if (auto checked = checkString(object, path); !checked) {
            return checked.error();
        }
        std::uint64_t length = 0;
        const char* text = plist_.get_string_ptr(node, &length);
        if (text == nullptr) {
            return failure(path, "libplist returned a string without its text");
        }
        // Uses libplist's length rather than strlen; checkString has already ruled out an embedded
        // NUL.
        return Value(std::string(text, length));
    }

    Expected<Value> array(plist_t node, const BinaryObject& object, const std::string& path) const {
        const std::uint32_t size = plist_.array_get_size(node);
        // A mismatch means node and object no longer correspond, so the references could name the
        // wrong items.
        if (size != object.count) {
            return failure(path, "libplist and the file disagree about an array's size");
        }
        plist_array_iter iterator = nullptr;
        plist_.array_new_iter(node, &iterator);
        // Owning the iterator at once frees it on every return path, including the early failures
        // inside the loop.
        const Malloced<void> iteratorOwner(iterator);
        Array items;
        items.reserve(size);
        // The i-th item libplist yields is paired with the i-th reference in the file, which gives
        // the child's object index.
        for (std::uint32_t i = 0; i < size; ++i) {
            plist_t item = nullptr;
            plist_.array_next_item(node, iterator, &item);
            const auto itemIndex = table_.reference(object, i);
            if (item == nullptr || !itemIndex) {
                return failure(path, "libplist and the file disagree about an array's items");
            }
            auto value = convert(item, *itemIndex, detail::shownChildPath(path, i, valueText_));
            if (!value) {
                return value;
            }
            items.push_back(std::move(*value));
        }
        return Value(std::move(items));
    }

    Expected<Value> dictionary(plist_t node, const BinaryObject& object,
                               const std::string& path) const {
        const std::uint32_t size = plist_.dict_get_size(node);
        if (size != object.count) {
            return failure(path, "libplist and the file disagree about a dictionary's size");
        }
        plist_dict_iter iterator = nullptr;
        plist_.dict_new_iter(node, &iterator);
        const Malloced<void> iteratorOwner(iterator);
        Dictionary entries;
        for (std::uint32_t i = 0; i < size; ++i) {
            // The key's own bytes are checked first: libplist asserts on a key holding a NUL.
            const auto keyIndex = table_.reference(object, i);
            // All values follow all keys, so value i is reference size + i. With 3 entries, the
            // keys are references 0 to 2 and the values 3 to 5.
            const auto valueIndex = table_.reference(object, size + i);
            if (!keyIndex || !valueIndex) {
                return failure(path, "libplist and the file disagree about a dictionary's entries");
            }
            const auto keyObject = table_.object(*keyIndex);
            if (!keyObject || !isString(*keyObject)) {
                return failure(path, "dictionary key is not a string");
            }
            if (auto checked = checkString(*keyObject, path); !checked) {
                return checked.error();
            }
            char* rawKey = nullptr;
            plist_t item = nullptr;
            // This pairs libplist's i-th entry with the file's i-th key and value references.
            plist_.dict_next_item(node, iterator, &rawKey, &item);
            // The key is owned before the null check, so it is freed even when the item is
            // missing.
            const Malloced<char> keyOwner(rawKey);
            if (rawKey == nullptr || item == nullptr) {
                return failure(path,
                               "libplist returned a dictionary entry without its key or value");
            }
            std::string key(rawKey);
            // A repeated key is refused rather than one value replacing the other; the key is
            // quoted only when namesKeysIn allows it for this path.
            if (entries.contains(key)) {
                return failure(path, detail::namesKeysIn(path, valueText_)
                                         ? "duplicate key " + detail::quoted(key)
                                         : "duplicate key");
            }
            auto value = convert(item, *valueIndex, detail::shownChildPath(path, key, valueText_));
            if (!value) {
                return value;
            }
            entries.emplace(std::move(key), std::move(*value));
        }
        return Value(std::move(entries));
    }

    const PlistLibrary& plist_;
    const detail::BinaryObjectTable& table_;
    ValueText valueText_;
};

} // namespace

Expected<Value> parseBinary(std::string_view data, ValueText valueText) {
    auto table = detail::BinaryObjectTable::open(data);
    if (!table) {
        return table.error();
    }
    // libplist takes a 32-bit length. This check follows open, so data that is not a binary
    // property list gets the signature error first.
    if (data.size() > std::numeric_limits<std::uint32_t>::max()) {
        return Error{"binary property list larger than libplist reads (4 GiB)"};
    }
    // The shape is checked before libplist parses, so deep or self-containing files never reach
    // its recursion.
    if (auto shape = table->checkShape(detail::kMaxDepth, kMaxObjects); !shape) {
        return shape.error();
    }
    const auto& plist = plistLibrary();
    // Loading the library can fail; its error is returned as it stands.
    if (!plist) {
        return plist.error();
    }
    plist_t root = nullptr;
    plist->from_bin(data.data(), static_cast<std::uint32_t>(data.size()), &root);
    // Owned at once, so the tree is freed on every return path, including a failed conversion.
    const Node rootOwner(root, PlistFree{plist->free});
    if (root == nullptr) {
        return Error{"malformed binary property list: libplist could not read it"};
    }
    // The converter holds references to plist and table, which both outlive this single
    // expression.
    return BinaryConverter(*plist, *table, valueText).convert(root, table->rootIndex(), "");
}

} // namespace veltrane::plist
