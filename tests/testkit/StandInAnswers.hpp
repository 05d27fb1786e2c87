#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrane::testing {

// The folder of the stand-in `tool`'s answers on the Mac at `root` (simulated-mac/stand-ins).
std::filesystem::path standInAnswers(const std::filesystem::path& root, std::string_view tool);

// Makes `script` the work of the stand-in `tool` (its act, run with the Mac's root and the tool's
// arguments), runnable by every user the program under test may run as.
void writeStandInAct(const std::filesystem::path& root, std::string_view tool,
                     const std::string& script);

} // namespace veltrane::testing
