// Feeds arbitrary bytes as the update-information service's reply body through its judgement, and
// the version and release date it yields through the version parser and the day arithmetic. None
// may crash, hang or read out of bounds; every log line is one line, a result always comes with
// the success marker, and a deadline is an internet date-time.
#include "engine/Enforcement.hpp"
#include "engine/MacOSUpdaterEngine.hpp"
#include "engine/MacOSVersion.hpp"
#include "engine/UpdateInfoReply.hpp"
#include "support/InternetDateTime.hpp"
#include "support/PlainName.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrane;
    std::string body(reinterpret_cast<const char*>(data), size);
    const auto verdict =
        engine::judgeUpdateInfoReply(platform::HttpResponse{200, std::move(body)}, 1, "");
    if (std::ranges::any_of(verdict.logLines, holdsControlCharacter)) {
        __builtin_trap();
    }
    if (!verdict.result) {
        return 0;
    }
    const auto triple =
        engine::parseVersionTriple(engine::paddedTargetText(verdict.result->version));
    const auto enforcement = engine::computeEnforcement(verdict.result->releaseDate, 30, Moment{});
    const bool readsBack = !triple || engine::parseVersionTriple(engine::fullVersionString(
                                          triple->major, triple->minor, triple->patch)) == triple;
    // ICU is there: the dates have their answers.
    if (verdict.apiMessage != "success" || !readsBack || !enforcement ||
        (enforcement->enforcementDate &&
         !parseInternetDateTime(*enforcement->enforcementDate, false).value())) {
        __builtin_trap();
    }
    return 0;
}
