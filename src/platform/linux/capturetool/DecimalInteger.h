#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

// The whole of `text` as a decimal int, a leading '-' allowed; nothing for
// an empty text, anything else in it, or a number out of range.
inline std::optional<int> parseDecimalInteger(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}
