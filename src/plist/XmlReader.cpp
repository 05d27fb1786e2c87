/*
 * Parses XML property-list text into a Value tree as strictly as the platform does. pugixml builds
 * the DOM with entity expansion left off, and XmlReader walks it. rootElement finds the one
 * <plist>, elementsIn collects the elements inside each container, and readValue dispatches on the
 * element name. Containers go to readArray and readDict, which recurse with a depth and a key
 * path; scalars go to the XmlText parsers through textOf. Each refusal returns at once as an Error
 * naming the key path and the line, which lineAt counts from a byte offset in the source, and
 * ValueText decides whether messages may quote keys and text.
 */
#include "plist/Codec.hpp"
#include "plist/DateText.hpp"
#include "plist/ReadSupport.hpp"
#include "plist/XmlText.hpp"
#include "support/Utf8.hpp"

#include <cstring>
#include <pugixml.hpp>
#include <vector>

namespace veltrane::plist {

namespace {

using detail::quoted;

// Text arrives as written: no entity expansion (done here by the platform's rules) and no
// line-end normalisation (the platform keeps carriage returns in strings). Fragment mode keeps
// text outside the root element, which must be refused rather than dropped.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_ws_pcdata | pugi::parse_declaration |
                                   pugi::parse_doctype | pugi::parse_fragment;

std::string tag(pugi::xml_node element) {
    return std::string("<") + element.name() + ">";
}

// Whitespace-only text is the only text allowed between elements; an empty value counts as blank
// too.
bool isBlank(pugi::xml_node node) {
    return std::string_view(node.value()).find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// How an element's text is taken: strings and reals take entities and CDATA sections; integers,
// dates and data are read by the platform as the characters written, so neither is allowed.
enum class Text { Decoded, Literal };

// Holds a view of the caller's text, not a copy, and keeps no state between steps; every reading
// method is const.
class XmlReader {
public:
    XmlReader(std::string_view source, ValueText valueText)
        : source_(source), valueText_(valueText) {}

    Expected<Value> read() const {
        // NUL is looked for in the raw bytes before parsing, so the message can give the line it
        // sits on.
        if (const auto nul = source_.find('\0'); nul != std::string_view::npos) {
            return Error{"the file holds a NUL byte (line " + std::to_string(lineAt(nul)) + ")"};
        }
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_buffer(
            source_.data(), source_.size(), kParseOptions, pugi::encoding_utf8);
        if (!parsed) {
            // parsed.offset is where pugixml stopped, turned into a line number by lineAt.
            return Error{std::string("not well-formed XML: ") + parsed.description() + " (line " +
                         std::to_string(lineAt(static_cast<std::size_t>(parsed.offset))) + ")"};
        }
        auto root = rootElement(document);
        if (!root) {
            return root.error();
        }
        auto values = elementsIn(*root, "");
        if (!values) {
            return values.error();
        }
        // An empty <plist></plist> gives 0 here and is refused just like a <plist> holding two
        // values.
        if (values->size() != 1) {
            return failure(*root, "",
                           "<plist> must hold exactly one value, not " +
                               std::to_string(values->size()));
        }
        // The root value starts at depth 0 with the empty path, so messages about it name no key.
        return readValue(values->front(), "", 0);
    }

private:
    std::size_t lineAt(std::size_t offset) const {
        std::size_t line = 1;
        for (std::size_t i = 0; i < offset && i < source_.size(); ++i) {
            if (source_[i] == '\n' ||
                (source_[i] == '\r' && (i + 1 == source_.size() || source_[i + 1] != '\n'))) {
                ++line;
            }
        }
        return line;
    }

    Error failure(pugi::xml_node node, std::string_view path, std::string message) const {
        message += " (";
        if (!path.empty()) {
            message += "at " + std::string(path) + ", ";
        }
        const auto offset = static_cast<std::size_t>(node.offset_debug());
        return Error{message + "line " + std::to_string(lineAt(offset)) + ")"};
    }

    // Walks the document's top-level nodes once: a declaration may only name UTF-8, exactly one
    // element may appear and it must be <plist>, and text outside it must be whitespace.
    Expected<pugi::xml_node> rootElement(const pugi::xml_document& document) const {
        pugi::xml_node root;
        for (pugi::xml_node node : document.children()) {
            switch (node.type()) {
            case pugi::node_declaration: {
                const pugi::xml_attribute encoding = node.attribute("encoding");
                // An absent encoding attribute passes, and the comparison ignores case, so "utf-8"
                // and "UTF-8" both match.
                if (encoding && !detail::equalsIgnoringCase(encoding.value(), "utf-8")) {
                    return failure(node, "",
                                   std::string("the encoding ") + quoted(encoding.value()) +
                                       " is not UTF-8");
                }
                break;
            }
            case pugi::node_element:
                if (root) {
                    return failure(node, "",
                                   "a second root element " + tag(node) + " follows <plist>");
                }
                if (std::strcmp(node.name(), "plist") != 0) {
                    return failure(node, "", "the root element is " + tag(node) + ", not <plist>");
                }
                root = node;
                break;
            case pugi::node_pcdata:
            case pugi::node_cdata:
                // CDATA is refused even when empty or blank; plain text only when it holds more
                // than whitespace.
                if (node.type() == pugi::node_cdata || !isBlank(node)) {
                    return failure(node, "", "text outside <plist>");
                }
                break;
            default: // DOCTYPE, comments and processing instructions
                break;
            }
        }
        // Only a declaration, DOCTYPE, comments or whitespace were found, and there is no node to
        // give a line for.
        if (!root) {
            return Error{"no <plist> element"};
        }
        // version is accepted with any value; every other attribute name is refused.
        for (pugi::xml_attribute attribute : root.attributes()) {
            if (std::strcmp(attribute.name(), "version") != 0) {
                return failure(root, "",
                               std::string("<plist> takes no attribute ") + attribute.name());
            }
        }
        return root;
    }

    // The elements inside <plist>, <array> or <dict>, where only whitespace, comments and
    // processing instructions may sit between them.
    Expected<std::vector<pugi::xml_node>> elementsIn(pugi::xml_node container,
                                                     std::string_view path) const {
        std::vector<pugi::xml_node> elements;
        for (pugi::xml_node node : container.children()) {
            if (node.type() == pugi::node_element) {
                elements.push_back(node);
            } else if (node.type() == pugi::node_cdata ||
                       (node.type() == pugi::node_pcdata && !isBlank(node))) {
                // Text between elements; shown adds the text itself only under ValueText::quoted.
                return failure(node, path,
                               "text " + shown(node.value()) + "inside " + tag(container));
            }
        }
        return elements;
    }

    // Concatenates the element's character data in order; an empty element yields the empty
    // string. Literal text is kept exactly as written, so an <integer> holding "&#49;" reaches
    // parseIntegerText with the '&' and is refused.
    Expected<std::string> textOf(pugi::xml_node element, std::string_view path, Text kind) const {
        std::string text;
        for (pugi::xml_node node : element.children()) {
            switch (node.type()) {
            case pugi::node_pcdata:
                if (kind == Text::Literal) {
                    text += node.value();
                } else if (auto decoded = detail::decodeEntities(node.value())) {
                    text += *decoded;
                } else {
                    return failure(node, path, tag(element) + " " + described(decoded.error()));
                }
                break;
            case pugi::node_cdata:
                if (kind == Text::Literal) {
                    return failure(node, path, tag(element) + " holds a CDATA section");
                }
                // CDATA text is taken as written, with no entity decoding.
                text += node.value();
                break;
            // Any child that is not text is refused, comments included, although the container
            // readers let comments sit between elements.
            case pugi::node_element:
                return failure(node, path, tag(element) + " holds the element " + tag(node));
            default:
                return failure(node, path,
                               tag(element) + " holds a comment or processing instruction");
            }
        }
        return text;
    }

    // UTF-8 is checked on the decoded text, which is what the Value will hold; an error from
    // textOf is returned unchanged.
    Expected<std::string> stringOf(pugi::xml_node element, std::string_view path) const {
        auto text = textOf(element, path, Text::Decoded);
        if (text && !isValidUtf8(*text)) {
            return failure(element, path, tag(element) + " is not valid UTF-8");
        }
        return text;
    }

    // The platform refuses <data/> although it reads <data></data> as empty data.
    bool isSelfClosing(pugi::xml_node element) const {
        // Searches the raw source from the end of the element's name to the first '>', the end of
        // its start tag, and reads <data/> from a '/' right before it. readValue refuses
        // attributes first, so no attribute value can hold that '>'.
        const auto nameEnd =
            static_cast<std::size_t>(element.offset_debug()) + std::strlen(element.name());
        const auto close = source_.find('>', nameEnd);
        return close != std::string_view::npos && source_[close - 1] == '/';
    }

    // Reads an element's text with the given kind and hands it to one of the XmlText parsers; a
    // parser error is prefixed with the tag and placed with failure, while a textOf error already
    // carries its place.
    template <class T>
    Expected<Value> scalar(pugi::xml_node element, std::string_view path, Text kind,
                           Expected<T> (*parseText)(std::string_view)) const {
        auto text = textOf(element, path, kind);
        if (!text) {
            return text.error();
        }
        auto parsed = parseText(*text);
        if (!parsed) {
            return failure(element, path, tag(element) + " " + described(parsed.error()));
        }
        return Value(std::move(*parsed));
    }

    Expected<Value> readValue(pugi::xml_node element, const std::string& path, int depth) const {
        const std::string_view name = element.name();
        // Attributes are refused on every value element, before its type is looked at.
        if (element.first_attribute()) {
            return failure(element, path, tag(element) + " takes no attributes");
        }
        if (name == "dict" || name == "array") {
            // Depth counts the containers above this one: the root container is at 0, so at most
            // kMaxDepth containers nest, and the check comes before recursing so the stack stays
            // bounded.
            if (depth >= detail::kMaxDepth) {
                return failure(element, path,
                               "containers nest deeper than " + std::to_string(detail::kMaxDepth));
            }
            return name == "dict" ? readDict(element, path, depth)
                                  : readArray(element, path, depth);
        }
        if (name == "true" || name == "false") {
            // Any child counts, even whitespace kept by parse_ws_pcdata or a comment, so <true>
            // </true> is refused.
            if (element.first_child()) {
                return failure(element, path, tag(element) + " must be empty");
            }
            return Value(name == "true");
        }
        if (name == "string") {
            auto text = stringOf(element, path);
            if (!text) {
                return text.error();
            }
            return Value(std::move(*text));
        }
        if (name == "integer") {
            return scalar(element, path, Text::Literal, &detail::parseIntegerText);
        }
        if (name == "real") {
            return scalar(element, path, Text::Decoded, &detail::parseRealText);
        }
        if (name == "data") {
            if (isSelfClosing(element)) {
                return failure(element, path,
                               "<data/> is not allowed; empty data is <data></data>");
            }
            return scalar(element, path, Text::Literal, &detail::decodeBase64);
        }
        if (name == "date") {
            return scalar(element, path, Text::Literal, &detail::parseDateText);
        }
        if (name == "key") {
            return failure(element, path, "<key> where a value belongs");
        }
        return failure(element, path, "unknown element " + tag(element));
    }

    // Items get paths such as Items[0], Items[1]; array.size() is the index of the item being
    // read, since each is appended only after it reads.
    Expected<Value> readArray(pugi::xml_node element, const std::string& path, int depth) const {
        auto elements = elementsIn(element, path);
        if (!elements) {
            return elements.error();
        }
        Array array;
        array.reserve(elements->size());
        for (pugi::xml_node item : *elements) {
            auto value =
                readValue(item, detail::shownChildPath(path, array.size(), valueText_), depth + 1);
            if (!value) {
                return value;
            }
            array.push_back(std::move(*value));
        }
        return Value(std::move(array));
    }

    // Takes the elements two at a time as a <key> and its value; an element where a key belongs, a
    // key with no value after it, or a repeated key ends the read.
    Expected<Value> readDict(pugi::xml_node element, const std::string& path, int depth) const {
        auto elements = elementsIn(element, path);
        if (!elements) {
            return elements.error();
        }
        Dictionary dictionary;
        for (std::size_t i = 0; i < elements->size(); i += 2) {
            const pugi::xml_node keyElement = (*elements)[i];
            if (std::strcmp(keyElement.name(), "key") != 0) {
                return failure(keyElement, path,
                               tag(keyElement) + " in a <dict> has no <key> before it");
            }
            if (keyElement.first_attribute()) {
                return failure(keyElement, path, "<key> takes no attributes");
            }
            auto key = stringOf(keyElement, path);
            if (!key) {
                return key.error();
            }
            // The value must be the very next element and must not itself be a <key>.
            if (i + 1 == elements->size() || std::strcmp((*elements)[i + 1].name(), "key") == 0) {
                return failure(keyElement, path, "<key>" + shownKey(path, *key) + " has no value");
            }
            // Keys compare by their decoded text, so <key>a&amp;b</key> and <key>a&#38;b</key> are
            // duplicates.
            if (dictionary.contains(*key)) {
                return failure(keyElement, path, "duplicate <key>" + shownKey(path, *key));
            }
            auto value = readValue((*elements)[i + 1],
                                   detail::shownChildPath(path, *key, valueText_), depth + 1);
            if (!value) {
                return value;
            }
            dictionary.emplace(std::move(*key), std::move(*value));
        }
        return Value(std::move(dictionary));
    }

    // A value's text as a message shows it, followed by a blank; nothing when it is withheld.
    std::string shown(std::string_view text) const {
        return valueText_ == ValueText::quoted ? quoted(text) + " " : "";
    }

    // A key of the dictionary at `path` as a message shows it, after a blank; nothing where it is
    // part of a value that is withheld.
    std::string shownKey(std::string_view path, std::string_view key) const {
        return detail::namesKeysIn(path, valueText_) ? " " + quoted(key) : "";
    }

    // What the reading of a value's text said; without the text when it is withheld.
    std::string described(const Error& error) const {
        // An error's cause is its message without the quoted text; an error with no cause, such as
        // a base64 padding error, quotes nothing and is shown in full.
        return valueText_ == ValueText::quoted || error.cause.empty() ? error.message : error.cause;
    }

    // lineAt and isSelfClosing read this after parsing, so the caller's text must stay valid for
    // the whole read().
    std::string_view source_;
    ValueText valueText_;
};

} // namespace

Expected<Value> parseXml(std::string_view data, ValueText valueText) {
    return XmlReader(data, valueText).read();
}

} // namespace veltrane::plist
