/*
 * Converts between rectangles and "X,Y WxH" text; parsing cuts the text at its separators from
 * left to right, then checks the numbers.
 */
#include "SlurpGeometry.h"

#include <charconv>
#include <limits>

#include "DecimalInteger.h"

namespace {

// The part of `text` before `separator`, taken off `text`.
std::optional<std::string_view> takeUntil(std::string_view& text, char separator) {
    // When the separator is missing, `text` stays as it was.
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view part = text.substr(0, at);
    text.remove_prefix(at + 1);
    return part;
}

}  // namespace

namespace SlurpGeometry {

std::optional<CaptureRect> parse(std::string_view text) {
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    // The order of the cuts matters, as each one shortens `text`: "10,-5 300x200" yields "10",
    // "-5" and "300", and leaves "200" as the height.
    const auto x = takeUntil(text, ',');
    const auto y = takeUntil(text, ' ');
    const auto width = takeUntil(text, 'x');
    if (!x || !y || !width) {
        return std::nullopt;
    }
    const std::optional<int> values[] = {parseDecimalInteger(*x), parseDecimalInteger(*y),
                                         parseDecimalInteger(*width), parseDecimalInteger(text)};
    for (const std::optional<int>& value : values) {
        if (!value) {
            return std::nullopt;
        }
    }
    const CaptureRect rect{*values[0], *values[1], *values[2], *values[3]};
    // Guarantees that x + width and y + height fit in an int. Testing by subtraction cannot
    // overflow once negative sizes are ruled out: a width of 300 allows x up to 2147483347.
    constexpr int largest = std::numeric_limits<int>::max();
    if (rect.width < 0 || rect.height < 0 || rect.x > largest - rect.width ||
        rect.y > largest - rect.height) {
        return std::nullopt;
    }
    return rect;
}

std::string format(const CaptureRect& rect) {
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
           std::to_string(rect.width) + "x" + std::to_string(rect.height);
}

}  // namespace SlurpGeometry
