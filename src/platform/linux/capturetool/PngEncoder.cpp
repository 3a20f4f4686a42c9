/*
 * Turns an RGB image into a complete PNG file held in memory. Each row is first filtered into a
 * buffer, with its filter type in front; the whole buffer is then compressed as one zlib stream,
 * and that stream is cut into IDAT chunks between the header and end chunks. Filtering reads the
 * untouched image and writes to a separate buffer, which lets two threads share the rows;
 * compression and assembly stay on the calling thread.
 */
#include "PngEncoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "CaptureFailure.h"
#include "RowHalves.h"

namespace {

constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int bytesPerPixel = 3;
// PNG allows chunks up to 2^31 - 1 bytes; smaller IDAT chunks keep every
// decoder comfortable, including those that read a whole chunk at once.
constexpr std::size_t idatChunkLimit = std::size_t{1} << 20;

// PNG stores integers most significant byte first: 1920 (0x780) becomes 00 00 07 80.
void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void appendChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data,
                 std::size_t size) {
    appendBigEndian(out, static_cast<std::uint32_t>(size));
    // An index, not a pointer: the inserts below may reallocate the vector.
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type.begin(), type.end());
    if (size > 0) {
        out.insert(out.end(), data, data + size);
    }
    // The CRC covers the type and the data, not the length.
    const std::uint32_t crc = libdeflate_crc32(0, out.data() + typeStart, out.size() - typeStart);
    appendBigEndian(out, crc);
}

// Picks the neighbour closest to left + up - upLeft. With left 10, up 20 and upLeft 12 the
// estimate is 18, the distances are 8, 2 and 6, and up wins. Ties go to left, then up, then
// upLeft; a decoder repeats this choice, so changing the order would corrupt the picture.
std::uint8_t paethPredictor(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// Writes the filter type byte and the filtered row. Bytes before the first
// pixel and above the first row count as zero, as PNG defines.
void filterRow(PngEncoder::RowFilter filter, const std::uint8_t* row, const std::uint8_t* above,
               std::size_t length, std::uint8_t* out) {
    *out++ = static_cast<std::uint8_t>(filter);
    switch (filter) {
        case PngEncoder::RowFilter::None:
            std::memcpy(out, row, length);
            return;
        case PngEncoder::RowFilter::Sub:
            for (std::size_t i = 0; i < length; ++i) {
                const std::uint8_t left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
                // The difference wraps modulo 256, and a decoder's addition wraps back: 5 - 10 is
                // stored as 251, and 251 + 10 gives 5 again.
                out[i] = static_cast<std::uint8_t>(row[i] - left);
            }
            return;
        case PngEncoder::RowFilter::Up:
            for (std::size_t i = 0; i < length; ++i) {
                out[i] = static_cast<std::uint8_t>(row[i] - (above ? above[i] : 0));
            }
            return;
        case PngEncoder::RowFilter::Average:
            for (std::size_t i = 0; i < length; ++i) {
                const int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
                const int up = above ? above[i] : 0;
                // The sum is taken in int, since two samples can reach 510, and halved rounding
                // down: left 200 and up 101 predict 150.
                out[i] = static_cast<std::uint8_t>(row[i] - (left + up) / 2);
            }
            return;
        case PngEncoder::RowFilter::Paeth:
            for (std::size_t i = 0; i < length; ++i) {
                const int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
                const int up = above ? above[i] : 0;
                const int upLeft = (above && i >= bytesPerPixel) ? above[i - bytesPerPixel] : 0;
                out[i] = static_cast<std::uint8_t>(row[i] - paethPredictor(left, up, upLeft));
            }
            return;
    }
}

// Lets unique_ptr free the compressor on each way out of encode, the throws included.
struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

}  // namespace

std::vector<std::uint8_t> PngEncoder::encode(const RgbImage& image) const {
    // The sides are tested first because rowBytes() casts the width to an unsigned type, where a
    // negative value would turn huge. A pixel buffer longer than needed is accepted and its tail
    // ignored.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < image.rowBytes() * static_cast<std::size_t>(image.height)) {
        throw CaptureFailure("no pixels to encode");
    }
    // PNG limits each side to 2^31 - 1; an X root is at most 32767 wide.
    const std::size_t rowBytes = image.rowBytes();
    // One extra byte holds the filter type: a row 1920 pixels wide takes 5760 + 1 bytes.
    const std::size_t filteredRowBytes = rowBytes + 1;

    ByteBuffer filtered(filteredRowBytes * image.height);
    // The halves need no locking: a row's filter looks at the original row above, not at its
    // filtered form, and each row has its own slot in the output.
    RowHalves::run(image.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            filterRow(options_.filter, image.row(y), y > 0 ? image.row(y - 1) : nullptr, rowBytes,
                      filtered.data() + filteredRowBytes * y);
        }
    });

    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(options_.compressionLevel));
    if (!compressor) {
        throw CaptureFailure("cannot start the PNG compressor");
    }
    // The bound is the worst case for this compressor and input size, so the output buffer is
    // large enough even when the pixels do not compress.
    ByteBuffer zlib(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
    const std::size_t zlibSize = libdeflate_zlib_compress(
        compressor.get(), filtered.data(), filtered.size(), zlib.data(), zlib.size());
    if (zlibSize == 0) {
        throw CaptureFailure("PNG compression failed");
    }
    // The filtered rows are no longer needed; give their memory back before
    // the file is assembled.
    ByteBuffer().swap(filtered);

    std::vector<std::uint8_t> png;
    // Each chunk adds 12 bytes: length, type and CRC. The 64 covers the signature (8), IHDR (25),
    // IEND (12) and a last, partly filled IDAT (12), 57 in all, so the vector does not grow while
    // chunks are appended.
    png.reserve(zlibSize + zlibSize / idatChunkLimit * 12 + 64);
    png.insert(png.end(), std::begin(signature), std::end(signature));

    std::vector<std::uint8_t> header;
    appendBigEndian(header, static_cast<std::uint32_t>(image.width));
    appendBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.push_back(8);  // bits per sample
    header.push_back(2);  // colour type: RGB
    header.push_back(0);  // compression: deflate
    header.push_back(0);  // filter method: adaptive (per-row filter byte)
    header.push_back(0);  // no interlace
    appendChunk(png, "IHDR", header.data(), header.size());

    // Decoders join the IDAT data again, so a cut may fall on any byte. A stream of 2.5 MiB gives
    // chunks of 1, 1 and 0.5 MiB.
    for (std::size_t offset = 0; offset < zlibSize; offset += idatChunkLimit) {
        const std::size_t size = std::min(idatChunkLimit, zlibSize - offset);
        appendChunk(png, "IDAT", zlib.data() + offset, size);
    }
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}
