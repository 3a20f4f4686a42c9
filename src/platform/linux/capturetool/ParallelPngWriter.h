#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "RgbImage.h"

// Turns captured pixels into PNG bytes on two cores and hands them on as they
// are ready, so the file is being written while the rest is still compressed.
//
// The rows are cut into pieces (at most 16). Each worker takes the next piece
// from a shared counter (the two halves of a screen rarely cost the same),
// Up-filters its rows in small batches and compresses them with ISA-L's level 1
// as a raw deflate stream of its own that ends byte-aligned. A piece's first
// row is filtered against the image's row above it, so no piece needs another.
// Concatenated, the pieces are one zlib stream: one header in front, the last
// piece ends the stream, and the Adler-32 of the whole is combined from the
// pieces' own. Each piece goes out as its own IDAT chunks, in order: a piece
// done early waits for the ones before it.
class ParallelPngWriter {
public:
    struct Options {
        // Worker threads; 0: two, one on a single-core machine.
        int threads = 0;
        // Pieces the rows are cut into; 0: by the image's size. Never more than
        // the image has rows, nor more than 16.
        int pieces = 0;
    };

    // Takes the next bytes of the file; false stops the writer.
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

    ParallelPngWriter() = default;
    explicit ParallelPngWriter(Options options) : options_(options) {}

    // Hands the whole PNG to `sink` in order, from whichever thread finished
    // the next piece (never two calls at once). False when the sink refused
    // some bytes; nothing more is handed on after that. Throws CaptureFailure
    // when the image is empty or the compressor fails, std::bad_alloc when
    // memory runs out.
    bool write(const RgbImage& image, const Sink& sink) const;

    // The same bytes, collected.
    std::vector<std::uint8_t> encode(const RgbImage& image) const;

    // The Adler-32 of two byte runs one after the other, from the Adler-32 of
    // each and the length of the second.
    static std::uint32_t adler32Combine(std::uint32_t first, std::uint32_t second,
                                        std::uint64_t secondLength);

private:
    Options options_;
};
