/*
 * Turns a binary PPM into opaque RGBA pixels, provided it has exactly the expected size.
 * HeaderReader keeps one position that its calls move forward, so they must run in file order:
 * expect(), number() for width, height and maximum, then pixelsStart(). The pixel buffer is
 * allocated only after the header and the byte count have both matched.
 */
#include "models/ThumbnailFile.h"

#include <limits>

namespace {

// Room for the magic number, two sides of up to ten digits, the maximum
// value and the separators.
constexpr std::size_t longestHeader = 32;

bool isSpace(std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' ||
           byte == '\f';
}

// Reads the header's fields one by one: whitespace, then a decimal number.
class HeaderReader {
public:
    HeaderReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool expect(char first, char second) {
        if (size_ < 2 || data_[0] != first || data_[1] != second) {
            return false;
        }
        at_ = 2;
        return true;
    }

    // A number after at least one whitespace byte; nothing past int's range.
    std::optional<int> number() {
        const std::size_t spaceStart = at_;
        while (at_ < size_ && isSpace(data_[at_])) {
            ++at_;
        }
        // At least one whitespace byte must have been passed, and a digit must follow; a sign such
        // as in "-5" gives nothing.
        if (at_ == spaceStart || at_ >= size_ || data_[at_] < '0' || data_[at_] > '9') {
            return std::nullopt;
        }
        long long value = 0;
        while (at_ < size_ && data_[at_] >= '0' && data_[at_] <= '9') {
            value = value * 10 + (data_[at_] - '0');
            // Tested after each digit, so value stays far below the limit of long long however
            // many digits the file holds.
            if (value > std::numeric_limits<int>::max()) {
                return std::nullopt;
            }
            ++at_;
        }
        return static_cast<int>(value);
    }

    // The single whitespace byte that ends the header; the pixels follow.
    std::optional<std::size_t> pixelsStart() {
        // Just one byte is skipped, because a first colour value of 10 or 32 looks like whitespace
        // and belongs to the pixels.
        if (at_ >= size_ || !isSpace(data_[at_])) {
            return std::nullopt;
        }
        return at_ + 1;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

std::size_t ThumbnailFile::largestSize(int maximumEdge) {
    const auto edge = static_cast<std::size_t>(maximumEdge > 0 ? maximumEdge : 0);
    // An edge of 640 gives 32 + 640 * 640 * 3 = 1228832 bytes; a negative edge counts as 0 and
    // leaves 32.
    return longestHeader + edge * edge * 3;
}

std::optional<StreamingThumbnail::Pixels> ThumbnailFile::read(const std::uint8_t* data,
                                                              std::size_t size,
                                                              StreamingThumbnail::Size expected) {
    if (data == nullptr || expected.width <= 0 || expected.height <= 0) {
        return std::nullopt;
    }
    HeaderReader header(data, size);
    if (!header.expect('P', '6')) {
        return std::nullopt;
    }
    const auto width = header.number();
    const auto height = header.number();
    const auto maximum = header.number();
    const auto start = header.pixelsStart();
    // One test serves all four results: a failed number() leaves the position inside the data, so
    // the calls after it still read within bounds.
    if (!width || !height || !maximum || !start || *width != expected.width ||
        *height != expected.height || *maximum != 255) {
        return std::nullopt;
    }
    const std::size_t pixelCount =
        static_cast<std::size_t>(expected.width) * static_cast<std::size_t>(expected.height);
    // The start is at most size, so the subtraction cannot wrap. A picture 2 wide and 1 high needs
    // exactly 6 bytes here; 5 or 7 are refused.
    if (size - *start != pixelCount * 3) {
        return std::nullopt;
    }
    StreamingThumbnail::Pixels pixels;
    pixels.size = expected;
    pixels.rgba.resize(pixelCount * 4);
    const std::uint8_t* rgb = data + *start;
    std::uint8_t* rgba = pixels.rgba.data();
    for (std::size_t i = 0; i < pixelCount; ++i) {
        rgba[4 * i] = rgb[3 * i];
        rgba[4 * i + 1] = rgb[3 * i + 1];
        rgba[4 * i + 2] = rgb[3 * i + 2];
        // At full alpha, premultiplied and plain colours are the same, so the three colour bytes
        // are copied unchanged.
        rgba[4 * i + 3] = 0xff;
    }
    return pixels;
}
