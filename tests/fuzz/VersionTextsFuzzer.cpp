// Feeds arbitrary bytes as every version text the program reads: the service's target, the
// running system's, the skipped version of the runtime state and of the command line. None may
// crash or hang, and what each accepts must read back the same.
#include "cli/SkipVersion.hpp"
#include "engine/MacOSUpdaterEngine.hpp"
#include "engine/MacOSVersion.hpp"
#include "settings/RuntimeState.hpp"
#include "support/PlainName.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace veltrane;

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto triple = engine::parseVersionTriple(text)) {
        const auto full = engine::fullVersionString(triple->major, triple->minor, triple->patch);
        require(engine::parseVersionTriple(full) == triple);
        const auto api = engine::apiVersionString(triple->major, triple->minor, triple->patch);
        require(engine::parseVersionTriple(engine::paddedTargetText(api)) == triple);
    }

    const auto normalized = settings::normalizeVersion(text);
    require(settings::normalizeVersion(normalized) == normalized);

    // A skip the command line takes always names a version the engines compare with.
    if (cli::isValidSkipVersion(text)) {
        require(isPlainName(text) && engine::parseVersionTriple(normalized).has_value());
    }
    if (isPlainName(text)) {
        require(text.find('/') == std::string_view::npos &&
                text.find("..") == std::string_view::npos);
    }
    return 0;
}
