// Feeds arbitrary bytes as the update-information service's reply body through its judgement, and
// the version and release date it yields through the version parser and the day arithmetic. None
// may crash, hang or read out of bounds.
#include "engine/Enforcement.hpp"
#include "engine/MacOSVersion.hpp"
#include "engine/UpdateInfoReply.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrane;
    std::string body(reinterpret_cast<const char*>(data), size);
    const auto verdict =
        engine::judgeUpdateInfoReply(platform::HttpResponse{200, std::move(body)}, 1, "");
    if (verdict.result) {
        (void)engine::parseVersionTriple(verdict.result->version);
        (void)engine::computeEnforcement(verdict.result->releaseDate, 30, Moment{});
    }
    return 0;
}
