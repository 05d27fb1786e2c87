#include "testkit/ReadmeTables.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace veltrane::testing {
namespace {

// The script's commands, a line ending in a backslash continued on the next, each as its words:
// split at blanks, parentheses and semicolons outside double quotes, the quotes taken away, and
// without the comment that a word beginning with # starts.
std::vector<std::vector<std::string>> commandsOf(const std::string& script) {
    std::vector<std::vector<std::string>> commands;
    std::istringstream lines(script);
    std::vector<std::string> words;
    for (std::string line; std::getline(lines, line);) {
        const bool continued = line.ends_with('\\');
        std::string word;
        bool quoted = false;
        for (const char c : continued ? line.substr(0, line.size() - 1) : line) {
            if (c == '#' && !quoted && word.empty()) {
                break;
            }
            if (c == '"') {
                quoted = !quoted;
            } else if (quoted || std::string_view(" \t();").find(c) == std::string_view::npos) {
                word += c;
            } else if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
        }
        if (!word.empty()) {
            words.push_back(std::move(word));
        }
        if (!continued && !words.empty()) {
            commands.push_back(std::move(words));
            words.clear();
        }
    }
    return commands;
}

std::string withoutPrefix(const std::string& text, std::string_view prefix) {
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

// What the script removes, as the table names it: the files of each home relative to it, the
// system's files and the bundles by their paths, the receipts by their packages. It removes
// files only through its two helpers, bundles through remove_bundle and its loop over the places
// of Veltrane.app, and receipts in its loop over the packages.
std::set<std::string> removedByTheScript() {
    std::set<std::string> removed;
    for (const auto& words : commandsOf(readText(VELTRANE_UNINSTALLER_SOURCE))) {
        const auto& command = words.front();
        if (words.size() > 1 && words[1] == "{") {
            continue; // a function's definition
        }
        const auto from = [&](std::size_t first, const std::string& folder) {
            for (auto word = words.begin() + static_cast<std::ptrdiff_t>(first);
                 word != words.end(); ++word) {
                removed.insert(folder + *word);
            }
        };
        if (command == "remove_files_in") {
            from(3, withoutPrefix(words.at(1), "$home/") + "/");
        } else if (command == "remove_system_files") {
            from(2, withoutPrefix(words.at(1), "$root") + "/");
        } else if (command == "remove_bundle" && words.at(1).find('$', 1) == std::string::npos) {
            removed.insert(withoutPrefix(words.at(1), "$root")); // one named, not one of a list
        } else if (command == "for" && (words.at(1) == "package" || words.at(1) == "app")) {
            for (auto word = words.begin() + 3; word != words.end() && *word != "do"; ++word) {
                removed.insert(*word);
            }
        }
    }
    return removed;
}

// The README's table of what the uninstaller removes names each thing the script removes, and
// nothing else: the paths of its rows (a text without a slash tells of one) and the packages of
// its receipts.
TEST(UninstallerReadme, TheTableNamesWhatTheScriptRemoves) {
    std::set<std::string> listed;
    const auto rows = readmeTableRows("| what | where |");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 2u);
        const bool receipts = row[0].find("receipts") != std::string::npos;
        for (const auto& text : backquoted(row[1])) {
            if (receipts || text.find('/') != std::string::npos) {
                listed.insert(text);
            }
        }
    }
    EXPECT_EQ(listed, removedByTheScript());
}

} // namespace
} // namespace veltrane::testing
