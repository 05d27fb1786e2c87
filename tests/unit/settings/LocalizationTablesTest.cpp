#include "plist/Codec.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>

namespace veltrane::settings {
namespace {

namespace fs = std::filesystem;

// A string literal of a source file: its text, and where it starts and ends in the file.
struct Literal {
    std::string text;
    std::size_t start = 0;
    std::size_t end = 0;
};

bool followsName(std::string_view source, std::size_t at) {
    return at > 0 &&
           (std::isalnum(static_cast<unsigned char>(source[at - 1])) != 0 || source[at - 1] == '_');
}

// The end of the quoted literal that starts at `at` (a '"' or a '\''), and what it holds with
// the simple escapes read.
std::size_t quotedEnd(std::string_view source, std::size_t at, std::string* text = nullptr) {
    const char quote = source[at];
    auto i = at + 1;
    for (; source[i] != quote; ++i) {
        if (source[i] != '\\') {
            if (text != nullptr) {
                *text += source[i];
            }
            continue;
        }
        const char escaped = source[++i];
        const std::map<char, char> simple = {
            {'n', '\n'}, {'t', '\t'}, {'"', '"'}, {'\\', '\\'}, {'\'', '\''}};
        if (text != nullptr) {
            *text += simple.contains(escaped) ? std::string(1, simple.at(escaped))
                                              : "\\" + std::string(1, escaped);
        }
    }
    return i + 1;
}

// The source with its comments blanked out, and its string literals, raw ones included.
std::pair<std::string, std::vector<Literal>> readSource(const fs::path& file) {
    auto source = testing::readText(file);
    std::vector<Literal> literals;
    std::size_t i = 0;
    while (i < source.size()) {
        const std::string_view rest = std::string_view(source).substr(i);
        if (rest.starts_with("//") || rest.starts_with("/*")) {
            const auto close = rest.starts_with("//") ? source.find('\n', i) : source.find("*/", i);
            const auto end = close == std::string::npos ? source.size()
                                                        : close + (rest.starts_with("/*") ? 2 : 0);
            std::fill(source.begin() + static_cast<std::ptrdiff_t>(i),
                      source.begin() + static_cast<std::ptrdiff_t>(end), ' ');
            i = end;
        } else if (rest.starts_with("R\"") &&
                   (!followsName(source, i) || source.compare(i - 2, 2, "u8") == 0)) {
            const auto open = source.find('(', i);
            const auto close = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const auto end = source.find(close, open);
            literals.push_back({source.substr(open + 1, end - open - 1), i, end + close.size()});
            i = end + close.size();
        } else if (rest.front() == '"') {
            Literal literal{{}, i, 0};
            literal.end = quotedEnd(source, i, &literal.text);
            i = literal.end;
            literals.push_back(std::move(literal));
        } else if (rest.front() == '\'' && !followsName(source, i)) {
            i = quotedEnd(source, i); // a character, not a digit separator
        } else {
            ++i;
        }
    }
    return {std::move(source), std::move(literals)};
}

// Where the code asks for a localised text: the key, and the English default given with it
// (the literals after the key and a comma); none for a plural text, which has no default.
struct Request {
    std::string key;
    std::optional<std::string> english;
    std::string file;
};

bool blank(std::string_view text) {
    return std::ranges::all_of(text,
                               [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

std::vector<Request> requestsInTheSources() {
    const std::regex key(R"((menu|notifications|settings|terms)\.[A-Za-z0-9_.]+)");
    std::vector<Request> requests;
    for (const auto& entry : fs::recursive_directory_iterator(VELTRANE_SOURCES)) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".hpp") {
            continue;
        }
        const auto read = readSource(entry.path());
        const auto& source = read.first;
        const auto& literals = read.second;
        const auto between = [&](std::size_t from, std::size_t to) {
            return std::string_view(source).substr(from, to - from);
        };
        for (std::size_t k = 0; k < literals.size(); ++k) {
            if (!std::regex_match(literals[k].text, key)) {
                continue;
            }
            Request request{literals[k].text, std::nullopt,
                            fs::relative(entry.path(), VELTRANE_SOURCES).string()};
            auto next = k + 1;
            auto comma = next < literals.size() ? between(literals[k].end, literals[next].start)
                                                : std::string_view();
            if (const auto at = comma.find(','); at != std::string_view::npos &&
                                                 blank(comma.substr(0, at)) &&
                                                 blank(comma.substr(at + 1))) {
                request.english = literals[next].text;
                while (next + 1 < literals.size() &&
                       blank(between(literals[next].end, literals[next + 1].start))) {
                    *request.english += literals[++next].text;
                }
            }
            requests.push_back(std::move(request));
        }
    }
    return requests;
}

// The bundle's English tables, each key with its text (a plural table's texts are dictionaries).
std::map<std::string, plist::Dictionary> englishTables() {
    std::map<std::string, plist::Dictionary> tables;
    for (const auto& entry :
         fs::directory_iterator(fs::path(VELTRANE_RESOURCES_SOURCE) / "en.lproj")) {
        const auto extension = entry.path().extension();
        if (extension == ".strings" || extension == ".stringsdict") {
            auto table = plist::parseDictionary(testing::readText(entry.path()));
            EXPECT_TRUE(table) << entry.path();
            tables.emplace(entry.path().filename().string(), table ? *table : plist::Dictionary{});
        }
    }
    return tables;
}

// Every key the code asks for is in one of the English tables, with the code's English default
// as its text (a plural table's key with none), and every key of the tables is asked for.
TEST(LocalizationTables, HoldEveryKeyTheCodeAsksForAndNoOther) {
    const auto tables = englishTables();
    std::set<std::string> asked;
    for (const auto& request : requestsInTheSources()) {
        asked.insert(request.key);
        std::vector<std::string> holding;
        for (const auto& [name, table] : tables) {
            if (table.contains(request.key)) {
                holding.push_back(name);
            }
        }
        if (holding.size() != 1) {
            ADD_FAILURE() << request.file << " asks for " << request.key
                          << ", which these tables hold: " << ::testing::PrintToString(holding);
            continue;
        }
        const auto& text = tables.at(holding.front()).at(request.key);
        const auto plural = holding.front().ends_with(".stringsdict");
        EXPECT_EQ(plural, !request.english.has_value())
            << request.file << " asks for " << request.key << " in " << holding.front()
            << (plural ? " with an English default" : " without an English default");
        if (const auto* english = text.as<std::string>(); request.english) {
            EXPECT_EQ(english ? *english : "(not a text)", *request.english)
                << request.key << " in " << holding.front() << " and in " << request.file;
        }
    }
    for (const auto& [name, table] : tables) {
        for (const auto& [key, text] : table) {
            EXPECT_TRUE(asked.contains(key))
                << name << " holds " << key << ", which nothing asks for";
        }
    }
}

} // namespace
} // namespace veltrane::settings
