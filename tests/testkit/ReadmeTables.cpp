/*
 * Reads the README afresh on every call, with no caching. The section and table helpers scan it
 * line by line, tracking whether they are inside the wanted part.
 */
#include "testkit/ReadmeTables.hpp"

#include "testkit/TemporaryFolder.hpp"

#include <sstream>

namespace veltrane::testing {

std::string readmeText() {
    return readText(VELTRANE_README);
}

::testing::AssertionResult readmeHoldsTable(std::string_view what, const std::string& table) {
    if (readmeText().find(table) != std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "README.md's table of " << what << ", as the code gives it:\n"
           << table;
}

std::string readmeSection(std::string_view heading) {
    // The heading's level is the position of its first space: "### Files" gives 3. Later, "##
    // Next" (2) or "### Other" (3) ends the section, while "#### Sub" (4) does not.
    const auto level = heading.find(' ');
    std::istringstream readme(readmeText());
    std::string section;
    bool inside = false;
    bool code = false; // a shell comment in a code block is no heading
    for (std::string line; std::getline(readme, line);) {
        // Each fence line flips the flag. A closing fence sets it back to false, but that line
        // starts with a backquote, not '#'.
        code = code != line.starts_with("```");
        if (inside && !code && line.starts_with('#') && line.find(' ') <= level) {
            break;
        }
        if (inside) {
            section += line + "\n";
        }
        // The heading line itself is left out, because `inside` is set only after the append.
        inside = inside || line == heading;
    }
    return section;
}

std::vector<std::vector<std::string>> readmeTableRows(std::string_view header) {
    std::istringstream readme(readmeText());
    std::vector<std::vector<std::string>> rows;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        if (!inside) {
            // The header must match exactly; rows run up to the first line not starting with '|',
            // or the end of the file.
            inside = line == header;
            continue;
        }
        if (!line.starts_with('|')) {
            break;
        }
        if (line.starts_with("|---")) {
            continue;
        }
        std::vector<std::string> cells;
        // Cells are the untrimmed text between pipes: "| a | b |" gives {" a ", " b "}. Anything
        // after the last pipe is dropped.
        for (auto start = std::size_t{1}, end = line.find('|', start); end != std::string::npos;
             start = end + 1, end = line.find('|', start)) {
            cells.push_back(line.substr(start, end - start));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::vector<std::string> backquoted(std::string_view cell) {
    std::vector<std::string> texts;
    // An unmatched backquote ends the search: "`a` and `b" gives {"a"}.
    for (auto open = cell.find('`'); open != std::string_view::npos; open = cell.find('`', open)) {
        const auto close = cell.find('`', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        texts.emplace_back(cell.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return texts;
}

} // namespace veltrane::testing
