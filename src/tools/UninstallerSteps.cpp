#include "tools/UninstallerSteps.hpp"

namespace veltrane::tools {

std::vector<std::string> uninstallerOsascriptArguments(std::string_view scriptPath) {
    return {"-e",
            "on run argv",
            "-e",
            "do shell script quoted form of (item 1 of argv) with administrator privileges",
            "-e",
            "end run",
            std::string(scriptPath)};
}

bool cancelledAtPrompt(std::string_view standardError) {
    return standardError.find("(-128)") != std::string_view::npos;
}

std::optional<std::optional<std::filesystem::path>>
findUninstallerScript(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(folder, error);
    if (error) {
        return std::nullopt;
    }
    for (const std::filesystem::recursive_directory_iterator end; walk != end;
         walk.increment(error)) {
        if (error) {
            return std::nullopt;
        }
        const auto name = walk->path().filename().string();
        if (name.starts_with('.')) {
            walk.disable_recursion_pending();
            continue;
        }
        if (name == "Veltrane Uninstaller.sh") {
            return std::optional(walk->path());
        }
    }
    if (error) {
        return std::nullopt;
    }
    return std::optional<std::filesystem::path>();
}

} // namespace veltrane::tools
