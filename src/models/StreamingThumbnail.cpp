#include "models/StreamingThumbnail.h"

#include <spng.h>

#include <algorithm>
#include <memory>

#include "models/PngHeader.h"
#include "models/ThumbnailFit.h"

namespace {

constexpr int channels = 4;
// Text and other ancillary chunks are never needed for a thumbnail; a file
// claiming huge ones must not make the decoder allocate for them.
constexpr std::size_t chunkSizeLimit = 16 * 1024 * 1024;
constexpr std::size_t chunkCacheLimit = 64 * 1024 * 1024;
// An interlaced file is decoded whole (see below); beyond this it is refused
// rather than risking an allocation the size of a bogus header.
constexpr std::size_t largestInterlacedBitmap = 512 * 1024 * 1024;

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

// Sums the source pixels that fall into each thumbnail pixel. Every source
// column and row belongs to exactly one box; boxes differ in size by at most
// one pixel when the ratio is not whole. Colours are summed premultiplied by
// alpha so transparent pixels do not bleed their colour.
class BoxAccumulator {
public:
    BoxAccumulator(StreamingThumbnail::Size source, StreamingThumbnail::Size target)
        : source_(source), target_(target), sums_(std::size_t(target.width) * channels) {
        columnOf_.resize(std::size_t(source.width));
        for (int x = 0; x < source.width; ++x) {
            columnOf_[x] = int(std::int64_t(x) * target.width / source.width);
        }
        columnCount_.assign(std::size_t(target.width), 0);
        for (int x = 0; x < source.width; ++x) {
            ++columnCount_[columnOf_[x]];
        }
        pixels_.size = target;
        pixels_.rgba.resize(std::size_t(target.width) * std::size_t(target.height) * channels);
    }

    // One decoded RGBA8 row, in source row order.
    void addRow(int y, const std::uint8_t* row) {
        const int targetRow = int(std::int64_t(y) * target_.height / source_.height);
        if (targetRow != currentRow_) {
            flushRow();
            currentRow_ = targetRow;
        }
        for (int x = 0; x < source_.width; ++x) {
            const std::uint8_t* pixel = row + std::size_t(x) * channels;
            std::uint64_t* sum = &sums_[std::size_t(columnOf_[x]) * channels];
            const std::uint32_t alpha = pixel[3];
            sum[0] += std::uint32_t(pixel[0]) * alpha;
            sum[1] += std::uint32_t(pixel[1]) * alpha;
            sum[2] += std::uint32_t(pixel[2]) * alpha;
            sum[3] += alpha;
        }
        ++rowsInBox_;
    }

    StreamingThumbnail::Pixels finish() {
        flushRow();
        return std::move(pixels_);
    }

private:
    void flushRow() {
        if (currentRow_ < 0 || rowsInBox_ == 0) {
            return;
        }
        std::uint8_t* out = &pixels_.rgba[std::size_t(currentRow_) * target_.width * channels];
        for (int x = 0; x < target_.width; ++x) {
            const std::uint64_t count = std::uint64_t(columnCount_[x]) * rowsInBox_;
            std::uint64_t* sum = &sums_[std::size_t(x) * channels];
            // Rounded averages; colour sums carry an extra factor of 255.
            for (int c = 0; c < 3; ++c) {
                out[c] = std::uint8_t((sum[c] + count * 255 / 2) / (count * 255));
            }
            out[3] = std::uint8_t((sum[3] + count / 2) / count);
            out += channels;
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
        }
        rowsInBox_ = 0;
    }

    StreamingThumbnail::Size source_;
    StreamingThumbnail::Size target_;
    std::vector<int> columnOf_;
    std::vector<int> columnCount_;
    std::vector<std::uint64_t> sums_;
    int currentRow_ = -1;
    int rowsInBox_ = 0;
    StreamingThumbnail::Pixels pixels_;
};

bool hasTransparency(spng_ctx* context, const PngHeader& header) {
    if (header.colorType == 4 || header.colorType == 6) {
        return true;
    }
    spng_trns transparency{};
    return spng_get_trns(context, &transparency) == 0;
}

// Interlaced files deliver rows in seven passes, not top to bottom; they are
// rare for screenshots, so they are decoded whole and then averaged.
bool decodeInterlaced(spng_ctx* context, StreamingThumbnail::Size size,
                      BoxAccumulator& accumulator) {
    const std::size_t rowBytes = std::size_t(size.width) * channels;
    if (rowBytes * std::size_t(size.height) > largestInterlacedBitmap) {
        return false;
    }
    std::vector<std::uint8_t> bitmap(rowBytes * std::size_t(size.height));
    if (spng_decode_image(context, bitmap.data(), bitmap.size(), SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS) != 0) {
        return false;
    }
    for (int y = 0; y < size.height; ++y) {
        accumulator.addRow(y, bitmap.data() + rowBytes * std::size_t(y));
    }
    return true;
}

bool decodeRowByRow(spng_ctx* context, StreamingThumbnail::Size size, BoxAccumulator& accumulator) {
    if (spng_decode_image(context, nullptr, 0, SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0) {
        return false;
    }
    std::vector<std::uint8_t> row(std::size_t(size.width) * channels);
    int rows = 0;
    for (;;) {
        spng_row_info info{};
        int status = spng_get_row_info(context, &info);
        if (status == 0) {
            status = spng_decode_row(context, row.data(), row.size());
        }
        if (status != 0 && status != SPNG_EOI) {
            return false;
        }
        // The last row comes with SPNG_EOI.
        if (int(info.row_num) != rows || rows >= size.height) {
            return false;
        }
        accumulator.addRow(rows++, row.data());
        if (status == SPNG_EOI) {
            return rows == size.height;
        }
    }
}

}  // namespace

StreamingThumbnail::Size StreamingThumbnail::fittingSize(Size picture, int maximumEdge) {
    const auto [width, height] = thumbnailFit(picture.width, picture.height, maximumEdge);
    return {width, height};
}

std::optional<StreamingThumbnail::Pixels> StreamingThumbnail::fromPng(const std::uint8_t* data,
                                                                      std::size_t size,
                                                                      int maximumEdge) {
    const auto header = PngHeader::parse(data, size);
    if (!header || maximumEdge < 1) {
        return std::nullopt;
    }
    Context context(spng_ctx_new(0));
    if (!context || spng_set_png_buffer(context.get(), data, size) != 0 ||
        spng_set_image_limits(context.get(), PngHeader::largestEdge, PngHeader::largestEdge) != 0 ||
        spng_set_chunk_limits(context.get(), chunkSizeLimit, chunkCacheLimit) != 0) {
        return std::nullopt;
    }
    spng_ihdr ihdr{};
    if (spng_get_ihdr(context.get(), &ihdr) != 0 || ihdr.width != header->width ||
        ihdr.height != header->height) {
        return std::nullopt;
    }
    const Size source{int(header->width), int(header->height)};
    BoxAccumulator accumulator(source, fittingSize(source, maximumEdge));
    const bool decoded = header->interlaced ? decodeInterlaced(context.get(), source, accumulator)
                                            : decodeRowByRow(context.get(), source, accumulator);
    if (!decoded) {
        return std::nullopt;
    }
    Pixels pixels = accumulator.finish();
    pixels.hasAlpha = hasTransparency(context.get(), *header);
    return pixels;
}
