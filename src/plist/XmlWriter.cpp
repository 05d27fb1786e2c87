/*
 * Serialises a Value tree as XML property-list text: a fixed header, then the root through
 * value(), which indents one tab per level and lets std::visit pick the write overload for the
 * held type. Containers recurse one level deeper and close at their own level, empty ones as
 * <array/> and <dict/>. Strings and keys are escaped, numbers and dates go through text
 * formatters, and data becomes wrapped base64 lines. All output builds up in one string that
 * write() moves out.
 */
#include "plist/Codec.hpp"
#include "plist/DateText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace veltrane::plist {

namespace {

constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                     "<plist version=\"1.0\">\n";

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reals: NaN and the infinities spelled out, either zero as "0.0", anything else as printf's
// "%.17g" in the C locale (DBL_DIG + 2 significant digits, enough to read back the same double).
std::string realText(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "+infinity" : "-infinity";
    }
    if (value == 0) {
        return "0.0";
    }
    // 32 bytes hold the longest 17-digit form, such as "-1.2345678901234567e-308".
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                   std::numeric_limits<double>::digits10 + 2)
                         .ptr;
    return std::string(text, end);
}

std::string integerText(std::int64_t value) {
    // 24 bytes hold the 20 characters of INT64_MIN.
    char text[24];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

class XmlWriter {
public:
    std::string write(const Value& root) {
        // Assigning the header replaces whatever a previous call left, so one writer can write
        // more than once.
        out_ = kHeader;
        value(root, 0);
        out_ += "</plist>\n";
        return std::move(out_);
    }

private:
    void value(const Value& item, std::size_t depth) {
        indent(depth);
        // value() writes only the opening indent; multi-line overloads indent their closing tag
        // with the same depth.
        std::visit([&](const auto& content) { write(content, depth); }, item.variant());
    }

    void write(bool flag, std::size_t) { out_ += flag ? "<true/>\n" : "<false/>\n"; }
    void write(std::int64_t number, std::size_t) { element("integer", integerText(number)); }
    void write(double number, std::size_t) { element("real", realText(number)); }
    void write(const Date& date, std::size_t) { element("date", detail::formatDateText(date)); }

    void write(const std::string& text, std::size_t) {
        out_ += "<string>";
        escaped(text);
        out_ += "</string>\n";
    }

    void write(const Data& data, std::size_t depth) {
        // Data always spans lines, even when empty: <data>, a line break, then </data> at the same
        // indentation. The reader turns that whitespace into empty data and never sees <data/>,
        // which it refuses.
        out_ += "<data>\n";
        base64Lines(data.bytes, depth);
        indent(depth);
        out_ += "</data>\n";
    }

    void write(const Array& array, std::size_t depth) {
        if (array.empty()) {
            out_ += "<array/>\n";
            return;
        }
        out_ += "<array>\n";
        for (const Value& item : array) {
            value(item, depth + 1);
        }
        indent(depth);
        out_ += "</array>\n";
    }

    // The map already holds its keys in the order the platform writes them.
    void write(const Dictionary& dictionary, std::size_t depth) {
        if (dictionary.empty()) {
            out_ += "<dict/>\n";
            return;
        }
        out_ += "<dict>\n";
        for (const auto& [key, item] : dictionary) {
            indent(depth + 1);
            out_ += "<key>";
            escaped(key);
            out_ += "</key>\n";
            value(item, depth + 1);
        }
        indent(depth);
        out_ += "</dict>\n";
    }

    void indent(std::size_t depth) { out_.append(depth, '\t'); }

    void element(std::string_view name, std::string_view text) {
        out_ += '<';
        out_ += name;
        out_ += '>';
        out_ += text;
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }

    // Only these three are escaped; quotes and everything else are written as they are.
    void escaped(std::string_view text) {
        // '>' is escaped too; the reader decodes all three back.
        for (char c : text) {
            switch (c) {
            case '&':
                out_ += "&amp;";
                break;
            case '<':
                out_ += "&lt;";
                break;
            case '>':
                out_ += "&gt;";
                break;
            default:
                out_ += c;
            }
        }
    }

    // Lines of at most 76 characters less 8 per level of indentation, each indented like the
    // <data> element but by no more than 8 tabs. A line is flushed as soon as it reaches the
    // limit, checked after each input byte; the padded tail ends the last line.
    void base64Lines(const std::vector<std::uint8_t>& bytes, std::size_t depth) {
        // E.g. depth 0 gives 76-character lines, depth 2 gives 60, and depth 9 is capped at 8 for
        // 12. Every length is a multiple of four and three bytes make four symbols, so a full line
        // ends on a group boundary: 57 bytes fill one 76-character line.
        const std::size_t lineIndent = std::min<std::size_t>(depth, 8);
        const std::size_t lineLength = 76 - 8 * lineIndent;
        const auto symbol = [](unsigned bits) { return kBase64Alphabet[bits & 0x3F]; };
        std::string line;
        const auto flush = [&] {
            indent(lineIndent);
            out_ += line;
            out_ += '\n';
            line.clear();
        };
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // pair holds the previous byte above the current one, and each symbol masks six bits:
            // the current byte's top six, then the previous byte's low two with the current's top
            // four, then its low four with the current's top two, then the current's low six.
            const unsigned pair = (i > 0 ? bytes[i - 1] << 8 : 0u) | bytes[i];
            switch (i % 3) {
            case 0:
                line += symbol(pair >> 2);
                break;
            case 1:
                line += symbol(pair >> 4);
                break;
            default:
                line += symbol(pair >> 6);
                line += symbol(pair);
                break;
            }
            if (line.size() >= lineLength) {
                flush();
            }
        }
        // One or two bytes after the last full group still lack their final symbol, made from
        // their low bits shifted up, and '=' pads the group to four.
        if (bytes.size() % 3 == 1) {
            line += symbol(static_cast<unsigned>(bytes.back()) << 4);
            line += "==";
        } else if (bytes.size() % 3 == 2) {
            line += symbol(static_cast<unsigned>(bytes.back()) << 2);
            line += '=';
        }
        // The tail may follow a flush and form a short last line of its own; empty data flushes
        // nothing.
        if (!line.empty()) {
            flush();
        }
    }

    std::string out_;
};

} // namespace

std::string writeXml(const Value& root) {
    return XmlWriter().write(root);
}

} // namespace veltrane::plist
