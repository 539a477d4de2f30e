#include "engine/store/pref_value.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

std::string IntPrefProblem(int64_t value) {
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        return {};
    return "the integer " + std::to_string(value) + " does not fit 32 bits";
}

std::string FloatPrefProblem(double value) {
    if (std::isnan(value)) return "a float key holding NaN, not a finite number";
    if (std::isinf(value))
        return std::string("a float key holding ") + (value > 0 ? "inf" : "-inf") + ", not a finite number";
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string("the number ") + text + " is out of float range";
    }
    return {};
}

namespace {
// The length of the well-formed UTF-8 sequence at `at`, or 0.
size_t Utf8Length(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length;
    uint32_t point;
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        point = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
        point = (point << 6) | (byte(at + i) & 0x3f);
    }
    // Overlong forms, surrogates and points beyond Unicode are no UTF-8.
    if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10ffff)) ||
        (point >= 0xd800 && point <= 0xdfff))
        return 0;
    return length;
}
}  // namespace

std::string QuotedKey(std::string_view key) {
    std::string text = "\"";
    for (size_t i = 0; i < key.size();) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        const size_t length = Utf8Length(key, i);
        if (length == 0 || c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            if (c == '"' || c == '\\') {
                text += '\\';
                text += static_cast<char>(c);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                text += escaped;
            }
            ++i;
            continue;
        }
        text.append(key.substr(i, length));
        i += length;
    }
    return text + "\"";
}

}  // namespace engine
