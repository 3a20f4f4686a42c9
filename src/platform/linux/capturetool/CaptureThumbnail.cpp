/*
 * Reduces a captured picture to a small one by averaging boxes of source pixels, and packs the
 * result as a PPM in memory. The caller picks a size with the fitting step, shrinks to it and then
 * encodes; the shrinking divides its rows between two halves that share the source and the column
 * tables read-only.
 */
#include "CaptureThumbnail.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "RowHalves.h"
#include "models/ThumbnailFit.h"

CaptureThumbnail::Size CaptureThumbnail::fittingSize(Size picture, int maximumEdge) {
    const auto [width, height] = thumbnailFit(picture.width, picture.height, maximumEdge);
    return {width, height};
}

RgbImage CaptureThumbnail::shrink(const RgbImage& image, Size target) {
    const int sourceWidth = image.width;
    const int sourceHeight = image.height;
    // The pixels start out uninitialised; the loops below have to write every byte of every row.
    RgbImage thumbnail{target.width, target.height,
                       ByteBuffer(std::size_t(target.width) * std::size_t(target.height) * 3)};

    std::vector<int> columnOf(static_cast<std::size_t>(sourceWidth));
    std::vector<std::uint32_t> columnCount(std::size_t(target.width), 0);
    for (int x = 0; x < sourceWidth; ++x) {
        // Stored as an offset into sums, three channels per column. Five source columns shrunk to
        // two give offsets 0, 0, 0, 3, 3 and counts 3 and 2. A target no wider than the source
        // leaves no count at zero, which would be divided by below.
        columnOf[x] = int(std::int64_t(x) * target.width / sourceWidth) * 3;
        ++columnCount[columnOf[x] / 3];
    }

    // Each half makes its own thumbnail rows from the source rows that fall
    // into them.
    RowHalves::run(target.height, [&](int firstRow, int endRow) {
        // A box holds at most some thousands of pixels, so a sum of them fits.
        std::vector<std::uint32_t> sums(std::size_t(target.width) * 3);
        // The first source row that falls into thumbnail row firstRow.
        int y = int((std::int64_t(firstRow) * sourceHeight + target.height - 1) / target.height);
        // The start y is rounded up: with five source rows and two target rows, row 1 starts at (5
        // + 1) / 2 = 3. From there y runs on across target rows and is not reset.
        for (int targetRow = firstRow; targetRow < endRow; ++targetRow) {
            std::fill(sums.begin(), sums.end(), 0);
            std::uint32_t rows = 0;
            for (; y < sourceHeight && std::int64_t(y) * target.height / sourceHeight == targetRow;
                 ++y, ++rows) {
                const std::uint8_t* pixel = image.row(y);
                for (int x = 0; x < sourceWidth; ++x, pixel += 3) {
                    std::uint32_t* sum = &sums[std::size_t(columnOf[x])];
                    sum[0] += pixel[0];
                    sum[1] += pixel[1];
                    sum[2] += pixel[2];
                }
            }
            std::uint8_t* out =
                thumbnail.pixels.data() + thumbnail.rowBytes() * std::size_t(targetRow);
            for (int x = 0; x < target.width; ++x) {
                // Rounded as the app rounds its (alpha-weighted) sums, which
                // for opaque pixels carry a factor of 255.
                const std::uint64_t count = std::uint64_t(columnCount[x]) * rows * 255;
                for (int c = 0; c < 3; ++c) {
                    const std::uint64_t sum = std::uint64_t(sums[std::size_t(x) * 3 + c]) * 255;
                    *out++ = std::uint8_t((sum + count / 2) / count);
                }
            }
        }
    });
    return thumbnail;
}

std::vector<std::uint8_t> CaptureThumbnail::ppm(const RgbImage& image) {
    const std::string header =
        "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    const std::size_t pixelBytes = image.rowBytes() * std::size_t(image.height);
    std::vector<std::uint8_t> bytes(header.size() + pixelBytes);
    std::memcpy(bytes.data(), header.data(), header.size());
    // One copy suffices because the rows lie back to back without padding, as PPM wants them.
    std::memcpy(bytes.data() + header.size(), image.pixels.data(), pixelBytes);
    return bytes;
}
