#pragma once

#include "platform/Log.hpp"

#include <filesystem>

namespace veltrane::platform::simulated {

// Appends each entry and a line feed to the log file in one write, so that entries of concurrent
// processes never interleave.
class FileLog final : public Log {
public:
    explicit FileLog(std::filesystem::path file) : file_(std::move(file)) {}
    void write(std::string_view entry) override;

private:
    std::filesystem::path file_;
};

} // namespace veltrane::platform::simulated
