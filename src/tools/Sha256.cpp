#include "tools/Sha256.hpp"

#include "support/LoadedLibrary.hpp"

#include <array>
#include <openssl/evp.h>

namespace veltrane::tools {
namespace {

struct Crypto {
    decltype(&EVP_Digest) digest;
    decltype(&EVP_sha256) sha256;
};

Expected<Crypto> load() {
    return loadFunctions<Crypto>("libcrypto.so.3", [](LoadedLibrary& library, Crypto& crypto) {
        library.bind(crypto.digest, "EVP_Digest");
        library.bind(crypto.sha256, "EVP_sha256");
    });
}

const Expected<Crypto>& crypto() {
    // Never destroyed, as the libraries loaded on first use are not.
    static const auto* const loaded = new Expected<Crypto>(load());
    return *loaded;
}

} // namespace

Expected<std::string> sha256Hex(std::string_view data) {
    const auto& loaded = crypto();
    if (!loaded) {
        return loaded.error();
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (loaded->digest(data.data(), data.size(), digest.data(), &size, loaded->sha256(), nullptr) !=
        1) {
        return Error{"the SHA-256 digest could not be computed"};
    }
    constexpr std::string_view hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0xf];
    }
    return text;
}

} // namespace veltrane::tools
