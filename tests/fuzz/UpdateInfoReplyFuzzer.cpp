// Feeds arbitrary bytes as the update-information service's reply body through its judgement and
// the version text it yields through the version parser. Neither may crash, hang or read out of
// bounds.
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
    }
    return 0;
}
