#pragma once

#include <cstdint>
#include <vector>

#include "RgbImage.h"

// Turns captured pixels into PNG bytes: 8-bit RGB, one row filter for the
// whole image and a zlib stream from libdeflate. The defaults were chosen by
// measuring real screenshots (fast, and smaller than maim's files).
// The tool itself now writes with ParallelPngWriter (two cores, ISA-L); this
// one-thread encoder stays as the benchmarks' reference and for the filters
// and levels the writer does not offer.
class PngEncoder {
public:
    enum class RowFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

    struct Options {
        int compressionLevel = 1;
        RowFilter filter = RowFilter::Up;
    };

    PngEncoder() = default;
    explicit PngEncoder(Options options) : options_(options) {}

    // Throws CaptureFailure when the image is empty or too large for PNG.
    std::vector<std::uint8_t> encode(const RgbImage& image) const;

private:
    Options options_;
};
