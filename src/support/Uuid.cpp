/*
 * Builds a version 4 UUID from 16 bytes of std::random_device output and writes it in hex.
 */
#include "support/Uuid.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>

namespace veltrane {

std::string newUuidString() {
    // std::random_device reads the kernel's random source on Linux.
    std::random_device source;
    std::array<std::uint8_t, 16> bytes{};
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(source());
    }
    // The high nibble of byte 6 becomes 4 (the version), and the top two bits of byte 8 become 10
    // (the variant).
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 4, 2, 2, 2 and 6 bytes.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
    }
    return text;
}

} // namespace veltrane
