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

std::vector<std::string> readmeTableFirstColumn(std::string_view header) {
    std::istringstream readme(readmeText());
    std::vector<std::string> column;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        if (!inside) {
            inside = line == header;
            continue;
        }
        if (!line.starts_with('|')) {
            break;
        }
        const auto open = line.find('`');
        const auto close = open == std::string::npos ? open : line.find('`', open + 1);
        if (close != std::string::npos && line.find('|', 1) > close) {
            column.push_back(line.substr(open + 1, close - open - 1));
        }
    }
    return column;
}

} // namespace veltrane::testing
