/*
 * Checks that writeXml gives, byte for byte, the XML property list text the platform writes, and
 * that parseXml reads that text back into an equal tree. Each test builds Values and wraps the
 * expected body in the fixed header and closing tag with document. It then compares whole strings,
 * so indentation, key order, number form, escaping and base64 line breaks must all match exactly.
 */
#include "plist/Codec.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace veltrane::plist {
namespace {

// Every expected text begins with this XML declaration, the doctype and the opening plist tag,
// each on its own line.
constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                     "<plist version=\"1.0\">\n";

// Puts a body between kHeader and the closing tag, so each table row gives only what lies inside
// plist.
std::string document(std::string_view body) {
    return std::string(kHeader) + std::string(body) + "</plist>\n";
}

// Built once on first call and returned by reference. The bool entry's inner keys are given with
// yes first, yet the expected text lists no first.
const Value& sampleTree() {
    static const Value tree = Dictionary{
        {"array", Array{1, "two", Array{}, Dictionary{}}},
        {"bool", Dictionary{{"yes", true}, {"no", false}}},
        {"data", Data{{'h', 'e', 'l', 'l', 'o'}}},
        {"date", Date{-992490140}},
        {"escaped <&> \"'", "a < b && c > d \"quoted\" 'single'"},
        {"integer", -42},
        {"real", 0.1},
    };
    return tree;
}

// As the platform writes sampleTree().
const std::string kSampleText = document("<dict>\n"
                                         "\t<key>array</key>\n"
                                         "\t<array>\n"
                                         "\t\t<integer>1</integer>\n"
                                         "\t\t<string>two</string>\n"
                                         "\t\t<array/>\n"
                                         "\t\t<dict/>\n"
                                         "\t</array>\n"
                                         "\t<key>bool</key>\n"
                                         "\t<dict>\n"
                                         "\t\t<key>no</key>\n"
                                         "\t\t<false/>\n"
                                         "\t\t<key>yes</key>\n"
                                         "\t\t<true/>\n"
                                         "\t</dict>\n"
                                         "\t<key>data</key>\n"
                                         "\t<data>\n"
                                         "\taGVsbG8=\n"
                                         "\t</data>\n"
                                         "\t<key>date</key>\n"
                                         "\t<date>1969-07-20T20:17:40Z</date>\n"
                                         "\t<key>escaped &lt;&amp;&gt; \"'</key>\n"
                                         "\t<string>a &lt; b &amp;&amp; c &gt; d \"quoted\" "
                                         "'single'</string>\n"
                                         "\t<key>integer</key>\n"
                                         "\t<integer>-42</integer>\n"
                                         "\t<key>real</key>\n"
                                         "\t<real>0.10000000000000001</real>\n"
                                         "</dict>\n");

TEST(XmlWriter, WritesATreeAsThePlatformDoes) {
    EXPECT_EQ(writeXml(sampleTree()), kSampleText);
}

// Parsing the platform's text must give the same tree, and writing that tree must give the text
// back unchanged, so nothing is lost either way.
TEST(XmlWriter, RoundTripsThePlatformsText) {
    const auto parsed = parseXml(kSampleText);
    // Stops here on a parse failure and shows its message, since the lines below dereference
    // parsed.
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(*parsed, sampleTree());
    EXPECT_EQ(writeXml(*parsed), kSampleText);
}

// One table row: a trace name, the value written at top level, and the expected text between the
// header and the closing tag.
struct Written {
    const char* name;
    Value value;
    std::string body;
};

TEST(XmlWriter, WritesValuesAsThePlatformDoes) {
    // Fifty-seven zero bytes encode as 76 A characters, one full top-level base64 line.
    const std::string seventySixA(76, 'A');
    // Base64 turns 3 bytes into 4 characters, so 57 bytes give 76 characters and a 58th byte adds
    // a line AA== (2 characters and 2 pads). Dates count seconds from 2001-01-01T00:00:00Z, and
    // any fraction is dropped towards the past: -0.5 gives the last second of 2000 and 59.999
    // gives second 59. Two levels in, lines hold 76 - 16 = 60 characters, so 46 bytes give one
    // 60-character line and AA==.
    const Written rows[] = {
        {"real needing 17 digits", 0.1, "<real>0.10000000000000001</real>\n"},
        {"whole real without a decimal point", 3.0, "<real>3</real>\n"},
        {"large real in exponent form", 1e20, "<real>1e+20</real>\n"},
        {"negative zero", -0.0, "<real>0.0</real>\n"},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), "<real>nan</real>\n"},
        {"negative infinity", -std::numeric_limits<double>::infinity(), "<real>-infinity</real>\n"},
        {"lowest integer", std::numeric_limits<std::int64_t>::min(),
         "<integer>-9223372036854775808</integer>\n"},
        {"fraction of a second dropped towards the past", Date{-0.5},
         "<date>2000-12-31T23:59:59Z</date>\n"},
        {"fraction just under the next second", Date{59.999},
         "<date>2001-01-01T00:00:59Z</date>\n"},
        {"first day of year 1", Date{-63113904000}, "<date>0001-01-01T00:00:00Z</date>\n"},
        {"date past year 9999 held at the last second", Date{1e300},
         "<date>9999-12-31T23:59:59Z</date>\n"},
        {"empty data", Data{}, "<data>\n</data>\n"},
        {"one byte of data", Data{{0xFF}}, "<data>\n/w==\n</data>\n"},
        {"57 bytes fill one line exactly", Data{std::vector<std::uint8_t>(57)},
         "<data>\n" + seventySixA + "\n</data>\n"},
        {"58 bytes start a second line", Data{std::vector<std::uint8_t>(58)},
         "<data>\n" + seventySixA + "\nAA==\n</data>\n"},
        {"keys in UTF-16 order, not byte order",
         Dictionary{{"\xEF\xBC\xA1", 1}, {"\xF0\x9F\x98\x80", 2}},
         "<dict>\n\t<key>\xF0\x9F\x98\x80</key>\n\t<integer>2</integer>\n"
         "\t<key>\xEF\xBC\xA1</key>\n\t<integer>1</integer>\n</dict>\n"},
        {"data lines shortened by 8 per level of indentation",
         Array{Value(Array{Data{std::vector<std::uint8_t>(46)}})},
         "<array>\n\t<array>\n\t\t<data>\n"
         "\t\t" +
             std::string(60, 'A') +
             "\n\t\tAA==\n"
             "\t\t</data>\n\t</array>\n</array>\n"},
    };
    // The row's name is added to any failure in this pass, so a failing row can be told apart.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(writeXml(row.value), document(row.body));
    }
}

// Past eight levels the data lines stop moving right and stay 12 characters long; the closing tag
// keeps the full indentation.
TEST(XmlWriter, CapsDataIndentationAtEightTabs) {
    // Ten zero bytes: nine fill one 12-character line and the last gives AA==.
    Value value = Data{std::vector<std::uint8_t>(10)};
    // Nine arrays put the data nine levels deep, one past the cap. Its tags get 9 tabs while its
    // lines keep 8, and 76 - 8 × 8 = 12 characters.
    for (int i = 0; i < 9; ++i) {
        value = Array{value};
    }
    const std::string eight(8, '\t');
    const std::string expected = std::string(9, '\t') + "<data>\n" + eight + "AAAAAAAAAAAA\n" +
                                 eight + "AA==\n" + std::string(9, '\t') + "</data>\n";
    // Searches only for the data part, since the arrays around it are indented as in other rows;
    // the whole text is printed on failure.
    EXPECT_NE(writeXml(value).find(expected), std::string::npos) << writeXml(value);
}

} // namespace
} // namespace veltrane::plist
