#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace veltrane::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes text to a file, creating its folders.
void writeFile(const std::filesystem::path& file, std::string_view text);
std::string readText(const std::filesystem::path& file);
// Writes a file of `size` bytes, as a flooding tool's answer: `start`, NUL bytes in a hole that
// takes no disk, then `end`.
void writeHugeFile(const std::filesystem::path& file, std::string_view start, std::uintmax_t size,
                   std::string_view end);

} // namespace veltrane::testing
