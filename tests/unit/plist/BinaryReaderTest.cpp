/*
 * Tests the binary property-list reader. Its inputs either come from libplist, built as nodes and
 * serialized by toBinary, or are written byte by byte through binaryFile for cases libplist cannot
 * produce. A good file must parse to the expected Value. A bad one must fail with an error whose
 * message contains a given part.
 */
#include "plist/Codec.hpp"

#include <bit>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace veltrane::plist {
namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, PlistFree>;

// plist_to_bin allocates the buffer, so it is copied into the string before being released with
// the matching libplist call.
std::string toBinary(plist_t root) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    std::string file(bytes, length);
    plist_to_bin_free(bytes);
    return file;
}

// Writes the low width bytes of value, most significant first: bigEndian(5, 4) gives 00 00 00 05.
// Each cast keeps only the low eight bits of the shifted value.
std::string bigEndian(std::uint64_t value, int width) {
    std::string bytes;
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
        bytes += static_cast<char>(value >> shift);
    }
    return bytes;
}

std::string dateObject(double seconds) {
    // The double's bit pattern is written unchanged, big-endian, after the marker byte.
    return "\x33" + bigEndian(std::bit_cast<std::uint64_t>(seconds), 8);
}

// A binary property list written by hand, for what libplist will not write: the objects in order,
// the first one the root, with references of referenceSize bytes inside them.
std::string binaryFile(const std::vector<std::string>& objects, int referenceSize = 1) {
    std::string file = "bplist00";
    std::string offsets;
    for (const std::string& object : objects) {
        // Offsets count from the start of the file with the 8-byte header included, so the first
        // object sits at 8.
        offsets += bigEndian(file.size(), 4);
        file += object;
    }
    const std::size_t tableOffset = file.size();
    file += offsets;
    // Trailer: six unused bytes, 4-byte offset entries, the reference size, then object count,
    // root index 0 and the offset table's position, each 8 bytes.
    file += std::string(6, '\0') + '\x04' + static_cast<char>(referenceSize);
    file += bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(tableOffset, 8);
    return file;
}

// Arrays each holding the next, `depth` deep.
std::string deepArrays(int depth) {
    std::vector<std::string> objects;
    for (int i = 1; i < depth; ++i) {
        // Object i-1 refers to object i; references are 4 bytes wide because indexes up to 99999
        // do not fit in one.
        objects.push_back("\xA1" + bigEndian(static_cast<std::uint64_t>(i), 4));
    }
    objects.push_back("\xA0");
    return binaryFile(objects, 4);
}

// Arrays each holding the next twice: a small file that copies out to 2^levels values.
std::string doublingArrays(int levels) {
    std::vector<std::string> objects;
    for (int i = 1; i <= levels; ++i) {
        // Both references name object i, so each object is reached twice; levels must stay below
        // 256 for i to fit the one-byte reference.
        objects.push_back("\xA2" + std::string(2, static_cast<char>(i)));
    }
    objects.push_back("\x09");
    return binaryFile(objects);
}

TEST(BinaryReader, ReadsWhatLibplistWrites) {
    const Node root(plist_new_dict());
    // -42 goes in as its two's-complement unsigned form and must come back as the signed -42.
    plist_dict_set_item(root.get(), "negative", plist_new_uint(static_cast<std::uint64_t>(-42)));
    plist_dict_set_item(root.get(), "largest",
                        plist_new_uint(std::numeric_limits<std::int64_t>::max()));
    plist_dict_set_item(
        root.get(), "lowest",
        plist_new_uint(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min())));
    // 250000 microseconds are 0.25 s, hence Date{700000000.25} below.
    plist_dict_set_item(root.get(), "when", plist_new_date(700000000, 250000));
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("caf\xC3\xA9"));
    plist_array_append_item(list, plist_new_bool(1));
    plist_array_append_item(list, plist_new_real(2.5));
    plist_array_append_item(list, plist_new_data("\x00\xFF", 2));
    plist_t inner = plist_new_dict();
    plist_dict_set_item(inner, "empty", plist_new_array());
    plist_array_append_item(list, inner);
    plist_dict_set_item(root.get(), "list", list);

    const Value expected = Dictionary{
        {"negative", -42},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"lowest", std::numeric_limits<std::int64_t>::min()},
        {"when", Date{700000000.25}},
        {"list",
         Array{"caf\xC3\xA9", true, 2.5, Data{{0x00, 0xFF}}, Dictionary{{"empty", Array{}}}}},
    };
    // parse must recognize the binary form without being told.
    const auto parsed = parse(toBinary(root.get()));
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(*parsed, expected);
}

struct Accepted {
    const char* name;
    std::vector<std::string> objects;
    Value expected;
};

TEST(BinaryReader, ReadsObjectsFaithfullyWhereLibplistDoesNot) {
    // Each file holds a single object, which is the root, and goes straight to parseBinary. A
    // 16-byte integer is taken as 128-bit two's complement and accepted when it fits 64 bits: all
    // bytes FF is -1, and a zero high half with 5 in the low half is 5.
    const Accepted rows[] = {
        {"date past libplist's 32-bit seconds", {dateObject(63113904000)}, Date{63113904000}},
        {"date long before 2001", {dateObject(-63113904000)}, Date{-63113904000}},
        {"date with a fraction below a microsecond", {dateObject(0.0000001)}, Date{0.0000001}},
        {"one-byte integer is unsigned", {"\x10\xFF"}, 255},
        {"eight-byte integer is signed", {"\x13" + bigEndian(-2, 8)}, -2},
        {"16-byte integer holding -1", {"\x14" + std::string(16, '\xFF')}, -1},
        {"16-byte integer holding 5", {"\x14" + bigEndian(0, 8) + bigEndian(5, 8)}, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto parsed = parseBinary(binaryFile(row.objects));
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_EQ(*parsed, row.expected);
    }
}

struct Refused {
    const char* name;
    std::string file;
    const char* messagePart;
};

// Literals such as "\x53" "a" are split so the letter is not read as a further hex digit, and
// strings holding a zero byte are built with an explicit length.
TEST(BinaryReader, RefusesUnsupportedOrUnfaithfulObjects) {
    // 1e12 seconds lies past 252423993599, the last second of year 9999 that the XML tests accept.
    // A zero high half with 2^63 in the low half is one above the largest int64. In the last row
    // the trailer puts the offset table at 200 in a 41-byte file.
    const Refused rows[] = {
        {"date past year 9999", binaryFile({dateObject(1e12)}), "outside years 0000 to 9999"},
        {"NaN date", binaryFile({dateObject(std::numeric_limits<double>::quiet_NaN())}),
         "outside years 0000 to 9999"},
        {"16-byte integer above the 64-bit range",
         binaryFile({"\x14" + bigEndian(0, 8) + bigEndian(1ull << 63, 8)}),
         "integer outside the 64-bit range"},
        {"set", binaryFile({"\xC0"}), "a set is not a property-list value"},
        {"UID", binaryFile({"\x80\x01"}), "a UID is not a property-list value"},
        {"ASCII string with a NUL, which libplist would cut short",
         binaryFile({std::string("\x53"
                                 "a\0b",
                                 4)}),
         "ASCII string holds a NUL"},
        {"UTF-16 string with a lone surrogate, which libplist would drop",
         binaryFile({std::string("\x61\xD8\x00", 3)}), "unpaired UTF-16 surrogate"},
        {"duplicate keys",
         binaryFile({"\xD2\x01\x02\x03\x04",
                     "\x51"
                     "a",
                     "\x51"
                     "a",
                     "\x09", "\x08"}),
         "duplicate key \"a\""},
        {"key path of a nested value",
         binaryFile({"\xD1\x01\x02",
                     "\x55"
                     "outer",
                     "\xA1\x03", dateObject(std::numeric_limits<double>::infinity())}),
         "(at outer[0])"},
        {"100000 nested arrays, which would overflow libplist's stack", deepArrays(100000),
         "containers nest deeper than 512"},
        {"shared references copying out to 2^30 values", doublingArrays(30),
         "expands to more than"},
        {"array holding itself", binaryFile({std::string("\xA1\x00", 2)}),
         "an object contains itself"},
        {"no trailer", "bplist00\x09", "not a binary property list"},
        {"offset table outside the file",
         "bplist00\x09" + std::string(6, '\0') + "\x01\x01" + bigEndian(1, 8) + bigEndian(0, 8) +
             bigEndian(200, 8),
         "malformed binary property list"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto parsed = parse(row.file);
        ASSERT_FALSE(parsed);
        // Only a part of the message is matched, so the text around it, such as a key path, may
        // vary; on a miss the whole message is printed.
        EXPECT_NE(parsed.error().message.find(row.messagePart), std::string::npos)
            << parsed.error().message;
    }
}

} // namespace
} // namespace veltrane::plist
