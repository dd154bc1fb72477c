/*
 * Writes a byte count in the largest fitting unit, using integer arithmetic on tenths so that no
 * floating-point rounding enters.
 */
#include "core/utils/byte_size.h"

#include <array>

namespace vantiro {

std::string formatByteSize(std::uint64_t bytes, char decimalSeparator) {
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    static constexpr std::array<const char*, 3> kUnits{"KB", "MB", "GB"};
    std::uint64_t divisor = 1024;
    std::size_t unit = 0;
    // Rounded to tenths first, so 1023.96 KB reads "1 MB", not "1024 KB".
    while (unit + 1 < kUnits.size() && (bytes * 10 + divisor / 2) / divisor >= 1024 * 10) {
        divisor *= 1024;
        ++unit;
    }
    // Half the divisor rounds to the nearest tenth: 1588 bytes give (15880 + 512) / 1024 = 16,
    // shown as "1.6 KB".
    const std::uint64_t tenths = (bytes * 10 + divisor / 2) / divisor;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + tenths % 10);
    }
    return text + " " + kUnits[unit];
}

} // namespace vantiro
