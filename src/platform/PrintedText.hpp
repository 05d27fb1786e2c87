#pragma once

#include "platform/Processes.hpp"

#include <cstdint>
#include <string>

namespace veltrane::platform {

// What a child printed, as text, as far as the runner kept it.
struct PrintedText {
    std::string text;
    std::uint64_t dropped = 0; // the bytes printed past what was kept
};

// Which of the captured streams a text is made of.
enum class PrintedOn {
    Output,
    Errors,
    Both, // standard output followed directly by standard error
};

// The streams' kept text, each counting as nothing, its dropped bytes too, when it is not UTF-8.
PrintedText printedText(const ProcessResult& result, PrintedOn streams);

} // namespace veltrane::platform
