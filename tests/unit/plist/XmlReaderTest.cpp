/*
 * Tests the XML property-list reader against documents the platform reads and ones it would not
 * write. Accepted rows must parse to an exact Value. Refused rows go through expectRefused, which
 * needs parsing to fail with a message containing a given part. The last table checks that
 * messages give a key path and a line. The nesting helpers build a document and its matching Value
 * to probe the depth limit of 512.
 */
#include "plist/Codec.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace veltrane::plist {
namespace {

std::string inPlist(std::string_view body) {
    return "<plist version=\"1.0\">\n" + std::string(body) + "\n</plist>\n";
}

// Arrays nested `depth` deep, the innermost empty.
std::string nestedArrays(int depth) {
    std::string text;
    // depth - 1 open tags plus the self-closed innermost array give depth arrays in all:
    // nestedArrays(3) is <array><array><array/></array></array>.
    for (int i = 1; i < depth; ++i) {
        text += "<array>";
    }
    text += "<array/>";
    for (int i = 1; i < depth; ++i) {
        text += "</array>";
    }
    return inPlist(text);
}

Value nestedArrayValue(int depth) {
    // Built from the inside out so it equals what nestedArrays(depth) parses to.
    Value value = Array{};
    for (int i = 1; i < depth; ++i) {
        value = Array{value};
    }
    return value;
}

struct Accepted {
    const char* name;
    std::string document;
    Value expected;
};

// Leading whitespace and a plus sign are accepted in integers and reals, and a CDATA section may
// split a real, while the refused tables show trailing whitespace failing and CDATA refused inside
// an integer. &#233; becomes the two UTF-8 bytes C3 A9, and a code point above U+FFFF becomes four
// bytes.
TEST(XmlReader, ReadsWhatThePlatformReads) {
    // Dates count seconds from 2001-01-01T00:00:00Z. 1999-12-31 lies 366 + 1 = 367 days before it,
    // and 367 × 86400 = 31708800, hence Date{-31708800}. The leap-day row is one second before
    // 2024-03-01, which is 8460 days or 730944000 seconds after, hence 730943999. The first and
    // last supported dates bound years 0000 to 9999.
    const Accepted rows[] = {
        {"integer after whitespace, with a plus sign", inPlist("<integer> \n+42</integer>"), 42},
        {"integer at the bottom of the 64-bit range",
         inPlist("<integer>-9223372036854775808</integer>"),
         std::numeric_limits<std::int64_t>::min()},
        {"integer at the top of the 64-bit range",
         inPlist("<integer>9223372036854775807</integer>"),
         std::numeric_limits<std::int64_t>::max()},
        {"negative zero with leading zeros", inPlist("<integer>-000</integer>"), 0},
        {"real in exponent form", inPlist("<real>-1.5e3</real>"), -1500.0},
        {"real without a leading digit, after whitespace", inPlist("<real>\t.25</real>"), 0.25},
        {"real split by a CDATA section", inPlist("<real>1<![CDATA[.5]]></real>"), 1.5},
        {"infinity spelled in capitals", inPlist("<real>-INFINITY</real>"),
         -std::numeric_limits<double>::infinity()},
        {"true written with a closing tag", inPlist("<true></true>"), true},
        {"leap day", inPlist("<date>2024-02-29T23:59:59Z</date>"), Date{730943999}},
        {"date before the reference date", inPlist("<date>1999-12-31T00:00:00Z</date>"),
         Date{-31708800}},
        {"first supported date", inPlist("<date>0000-01-01T00:00:00Z</date>"), Date{-63145526400}},
        {"last supported date", inPlist("<date>9999-12-31T23:59:59Z</date>"), Date{252423993599}},
        {"entities and character references",
         inPlist("<string>&lt;&amp;&gt;&apos;&quot;&#233;&#x1F600;</string>"),
         "<&>'\"\xC3\xA9\xF0\x9F\x98\x80"},
        {"CDATA taken verbatim", inPlist("<string><![CDATA[<&amp;>]]></string>"), "<&amp;>"},
        {"whitespace-only string kept", inPlist("<string> \t </string>"), " \t "},
        {"carriage returns kept, as the platform keeps them", inPlist("<string>a\r\nb\rc</string>"),
         "a\r\nb\rc"},
        {"empty forms", inPlist("<array><string/><dict></dict><array/><data></data></array>"),
         Array{"", Dictionary{}, Array{}, Data{}}},
        {"base64 on indented lines", inPlist("<data>\n\tAAEC\n\tAw==\n\t</data>"),
         Data{{0, 1, 2, 3}}},
        {"comments and processing instructions between elements",
         inPlist("<dict><!-- c --><key>k</key><?pi x?><true/></dict>"), Dictionary{{"k", true}}},
        {"declaration, DOCTYPE and comments around the root",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<!-- before -->\n<plist version=\"1.0\"><false/></plist>\n<!-- after -->\n",
         false},
        {"UTF-8 byte order mark first", "\xEF\xBB\xBF" + inPlist("<integer>7</integer>"), 7},
        {"containers nested 512 deep", nestedArrays(512), nestedArrayValue(512)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // parseXml, not parse, so the XML reader is exercised directly.
        const auto parsed = parseXml(row.document);
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_EQ(*parsed, row.expected);
    }
}

// NaN gets its own test because it never compares equal, so the table's EXPECT_EQ would fail even
// on a correct parse.
TEST(XmlReader, ReadsNanInAnyCase) {
    const auto parsed = parseXml(inPlist("<real>NaN</real>"));
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_TRUE(std::isnan(*parsed->as<double>()));
}

struct Refused {
    const char* name;
    std::string document;
    const char* messagePart;
};

// ASSERT_FALSE returns only from this helper, so a row that wrongly parses ends just that row and
// the caller's loop goes on. SCOPED_TRACE tags any failure with the row name.
void expectRefused(const Refused& row) {
    SCOPED_TRACE(row.name);
    const auto parsed = parseXml(row.document);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().message.find(row.messagePart), std::string::npos)
        << parsed.error().message;
}

// An integer must be an optional sign and decimal digits filling the whole text. Hexadecimal, a
// fraction, trailing whitespace, two signs and a character reference spelling a digit all fail,
// and CDATA or a comment inside an integer is refused with its own message.
TEST(XmlReader, RefusesScalarsThePlatformWouldNotWrite) {
    // A date must match YYYY-MM-DDTHH:MM:SSZ exactly and name a real calendar second: 2023 has no
    // 29 February, and hour 24, second 60, a fifth year digit and a leading blank all fail. AAA is
    // three base64 characters, one short of a padded group of four. Empty data written as
    // <data></data> parses, but <data/> is refused, unlike <string/> and <array/>.
    const Refused rows[] = {
        {"integer with letters", inPlist("<integer>abc</integer>"),
         "<integer> \"abc\" is not a decimal integer"},
        {"hexadecimal integer", inPlist("<integer>0x1F</integer>"), "is not a decimal integer"},
        {"integer with a fraction", inPlist("<integer>1.0</integer>"), "is not a decimal integer"},
        {"empty integer", inPlist("<integer></integer>"), "is not a decimal integer"},
        {"integer with trailing whitespace, as the platform refuses",
         inPlist("<integer>42 </integer>"), "is not a decimal integer"},
        {"integer with two signs", inPlist("<integer>+-1</integer>"), "is not a decimal integer"},
        {"integer above the 64-bit range", inPlist("<integer>9223372036854775808</integer>"),
         "outside the 64-bit integer range"},
        {"integer below the 64-bit range", inPlist("<integer>-9223372036854775809</integer>"),
         "outside the 64-bit integer range"},
        {"integer as a character reference", inPlist("<integer>&#49;</integer>"),
         "is not a decimal integer"},
        {"integer in a CDATA section", inPlist("<integer><![CDATA[1]]></integer>"),
         "<integer> holds a CDATA section"},
        {"integer with a comment inside", inPlist("<integer>1<!-- x --></integer>"),
         "<integer> holds a comment"},
        {"real with a decimal comma", inPlist("<real>1,5</real>"),
         "<real> \"1,5\" is not a number"},
        {"hexadecimal real", inPlist("<real>0x1p3</real>"), "is not a number"},
        {"real with trailing whitespace", inPlist("<real>2.5 </real>"), "is not a number"},
        {"exponent without digits", inPlist("<real>1e</real>"), "is not a number"},
        {"empty real", inPlist("<real/>"), "is not a number"},
        {"date with fractional seconds", inPlist("<date>2024-01-01T00:00:00.5Z</date>"),
         "is not a YYYY-MM-DDTHH:MM:SSZ date"},
        {"date with a time-zone offset", inPlist("<date>2024-01-01T00:00:00+01:00</date>"),
         "is not a YYYY-MM-DDTHH:MM:SSZ date"},
        {"29 February of a common year", inPlist("<date>2023-02-29T00:00:00Z</date>"),
         "is not a YYYY-MM-DDTHH:MM:SSZ date"},
        {"month 13", inPlist("<date>2024-13-01T00:00:00Z</date>"), "is not a YYYY-MM-DD"},
        {"hour 24", inPlist("<date>2024-01-01T24:00:00Z</date>"), "is not a YYYY-MM-DD"},
        {"leap second", inPlist("<date>2016-12-31T23:59:60Z</date>"), "is not a YYYY-MM-DD"},
        {"five-digit year", inPlist("<date>10000-01-01T00:00:00Z</date>"), "is not a YYYY-MM-DD"},
        {"date after whitespace", inPlist("<date> 2024-01-01T00:00:00Z</date>"),
         "is not a YYYY-MM-DD"},
        {"true with content", inPlist("<true>yes</true>"), "<true> must be empty"},
        {"false holding whitespace", inPlist("<false> </false>"), "<false> must be empty"},
        {"true with an attribute", inPlist("<true value=\"1\"/>"), "<true> takes no attributes"},
        {"unknown entity", inPlist("<string>&nbsp;</string>"),
         "\"&nbsp;\" is not an entity or character reference"},
        {"bare ampersand", inPlist("<string>AT&T</string>"), "is an unterminated reference"},
        {"character reference to NUL", inPlist("<string>&#0;</string>"),
         "is not an entity or character reference"},
        {"character reference to a surrogate", inPlist("<string>&#xD800;</string>"),
         "is not an entity or character reference"},
        {"string that is not UTF-8", inPlist("<string>\xC3\x28</string>"),
         "<string> is not valid UTF-8"},
        {"key in UTF-8 for a surrogate", inPlist("<dict><key>\xED\xA0\x80</key><true/></dict>"),
         "<key> is not valid UTF-8"},
        {"string holding an element", inPlist("<string>a<b/>c</string>"),
         "<string> holds the element <b>"},
        {"string holding a comment, which the platform refuses",
         inPlist("<string>a<!--c--></string>"), "<string> holds a comment"},
        {"data with a character outside base64", inPlist("<data>AA*A</data>"),
         "base64 holds the character \"*\""},
        {"data without its padding", inPlist("<data>AAA</data>"), "is not correctly padded"},
        {"padding inside the data", inPlist("<data>AA==AAAA</data>"),
         "base64 holds the character \"=\""},
        {"self-closing data, which the platform refuses", inPlist("<data/>"),
         "<data/> is not allowed"},
    };
    for (const auto& row : rows) {
        expectRefused(row);
    }
}

TEST(XmlReader, RefusesStructureThePlatformWouldNotWrite) {
    // A key needs a value right after it, a value in a dict needs a key before it, and a repeated
    // key fails. Element names match case-sensitively, and the document needs a single plist root
    // holding exactly one value. version is accepted on plist, while xmlns is refused. The NUL row
    // gives length 24 because the literal holds a zero byte: 22 characters of markup, the NUL and
    // the x. 513 nested arrays are one past the 512 the accepted table reaches.
    const Refused rows[] = {
        {"key without a value", inPlist("<dict><key>a</key></dict>"), "<key> \"a\" has no value"},
        {"key followed by a key", inPlist("<dict><key>a</key><key>b</key><true/></dict>"),
         "<key> \"a\" has no value"},
        {"value without a key", inPlist("<dict><true/></dict>"),
         "<true> in a <dict> has no <key> before it"},
        {"duplicate keys", inPlist("<dict><key>a</key><true/><key>a</key><false/></dict>"),
         "duplicate <key> \"a\""},
        {"key outside a dict", inPlist("<array><key>a</key></array>"),
         "<key> where a value belongs"},
        {"unknown element", inPlist("<null/>"), "unknown element <null>"},
        {"element names are case-sensitive", inPlist("<Dict/>"), "unknown element <Dict>"},
        {"plist inside a plist", inPlist("<array><plist/></array>"), "unknown element <plist>"},
        {"attribute on a container", inPlist("<array id=\"x\"/>"), "<array> takes no attributes"},
        {"text between a dict's elements", inPlist("<dict>oops<key>a</key><true/></dict>"),
         "text \"oops\" inside <dict>"},
        {"CDATA inside an array", inPlist("<array><![CDATA[x]]></array>"),
         "text \"x\" inside <array>"},
        {"text beside the value", inPlist("x<true/>"), "inside <plist>"},
        {"empty plist", "<plist></plist>", "<plist> must hold exactly one value, not 0"},
        {"two values", inPlist("<true/><false/>"), "<plist> must hold exactly one value, not 2"},
        {"root element other than plist", "<dict/>", "the root element is <dict>, not <plist>"},
        {"text after the root", "<plist><true/></plist>x", "text outside <plist>"},
        {"second root element", "<plist><true/></plist><plist><true/></plist>",
         "a second root element <plist> follows <plist>"},
        {"foreign attribute on plist", "<plist version=\"1.0\" xmlns=\"x\"><true/></plist>",
         "<plist> takes no attribute xmlns"},
        {"declared encoding other than UTF-8",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><true/></plist>",
         "the encoding \"ISO-8859-1\" is not UTF-8"},
        {"mismatched tags", inPlist("<array></dict>"), "not well-formed XML"},
        {"empty input", "", "no <plist> element"},
        {"NUL byte after the root", std::string("<plist><true/></plist>\0x", 24),
         "the file holds a NUL byte"},
        {"containers nested 513 deep", nestedArrays(513), "containers nest deeper than 512"},
    };
    for (const auto& row : rows) {
        expectRefused(row);
    }
}

TEST(XmlReader, ErrorsSayWhere) {
    const Refused rows[] = {
        {"key path and line inside nested containers",
         "<plist version=\"1.0\">\n<dict>\n\t<key>Main_Settings</key>\n\t<array>\n\t\t<dict>\n"
         "\t\t\t<key>enforceUpdateOnDay</key>\n\t\t\t<integer>abc</integer>\n"
         "\t\t</dict>\n\t</array>\n</dict>\n</plist>\n",
         "(at Main_Settings[0].enforceUpdateOnDay, line 7)"},
        {"line alone at the root", "<plist>\n\n<integer>x</integer>\n</plist>", "(line 3)"},
        {"a key's problem is placed in its dictionary",
         "<plist><dict><key>outer</key><dict>\n<key>a</key><true/>\n<key>a</key><true/>"
         "</dict></dict></plist>",
         "(at outer, line 3)"},
        {"lines counted across CR LF and lone CR",
         "<plist>\r\n<array>\r<integer>x</integer></array></plist>", "(at [0], line 3)"},
        {"line of an XML syntax error", "<plist>\n<array>\n</dict>\n</plist>", "(line 3)"},
    };
    for (const auto& row : rows) {
        expectRefused(row);
    }
}

} // namespace
} // namespace veltrane::plist
