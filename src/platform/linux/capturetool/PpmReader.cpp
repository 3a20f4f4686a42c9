#include "PpmReader.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

bool isSpace(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

// Walks the header: its tokens are separated by whitespace, and a '#' starts
// a comment that runs to the end of its line.
class HeaderCursor {
public:
    explicit HeaderCursor(const ByteBuffer& bytes)
        : bytes_(bytes), end_(std::min(bytes.size(), PpmReader::maximumHeaderBytes)) {}

    bool take(std::uint8_t expected) {
        if (at_ >= end_ || bytes_[at_] != expected) {
            return false;
        }
        ++at_;
        return true;
    }

    // Whitespace and comments before a token: at least one of them.
    bool skipSeparator() {
        const std::size_t start = at_;
        while (at_ < end_) {
            if (isSpace(bytes_[at_])) {
                ++at_;
            } else if (bytes_[at_] == '#') {
                skipComment();
            } else {
                break;
            }
        }
        return at_ > start;
    }

    // A decimal number; none above `largest`.
    std::optional<std::uint64_t> number(std::uint64_t largest) {
        std::uint64_t value = 0;
        const std::size_t start = at_;
        while (at_ < end_ && isDigit(bytes_[at_])) {
            value = value * 10 + (bytes_[at_] - '0');
            if (value > largest) {
                return std::nullopt;
            }
            ++at_;
        }
        if (at_ == start) {
            return std::nullopt;
        }
        return value;
    }

    // The single whitespace character that ends the header. As in netpbm, a
    // comment may stand before it, and then the end of the comment's line is it.
    bool takeLastSeparator() {
        if (at_ < end_ && bytes_[at_] == '#') {
            skipComment();
        }
        if (at_ >= end_ || !isSpace(bytes_[at_])) {
            return false;
        }
        ++at_;
        return true;
    }

    std::size_t position() const { return at_; }

private:
    void skipComment() {
        while (at_ < end_ && bytes_[at_] != '\n' && bytes_[at_] != '\r') {
            ++at_;
        }
    }

    const ByteBuffer& bytes_;
    const std::size_t end_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<RgbImage> PpmReader::read(ByteBuffer bytes) {
    HeaderCursor header(bytes);
    if (!header.take('P') || !header.take('6')) {
        return std::nullopt;
    }
    // Each side alone may not hold more than the byte limit allows.
    constexpr std::uint64_t largestSide = maximumPixelBytes / 3;
    std::optional<std::uint64_t> width, height, maximumValue;
    if (!header.skipSeparator() || !(width = header.number(largestSide)) ||
        !header.skipSeparator() || !(height = header.number(largestSide)) ||
        !header.skipSeparator() || !(maximumValue = header.number(65535)) ||
        !header.takeLastSeparator()) {
        return std::nullopt;
    }
    // Two bytes a sample above 255: not the layout RgbImage holds.
    if (*width == 0 || *height == 0 || *maximumValue != 255) {
        return std::nullopt;
    }
    const std::uint64_t pixelBytes = *width * *height * 3;
    if (pixelBytes > maximumPixelBytes || bytes.size() - header.position() != pixelBytes) {
        return std::nullopt;
    }

    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header.position()));
    RgbImage image;
    image.width = static_cast<int>(*width);
    image.height = static_cast<int>(*height);
    image.pixels = std::move(bytes);
    return image;
}
