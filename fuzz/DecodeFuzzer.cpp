// libFuzzer entry for the decode path a capture file goes through: the header
// and chunk check, then the row-by-row thumbnail decode; and the reader of the
// thumbnail file the capture tool writes beside it.
#include <cstddef>
#include <cstdint>

#include "models/PngHeader.h"
#include "models/StreamingThumbnail.h"
#include "models/ThumbnailFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a thumbnail file, expected at a few sizes: each time read
    // whole or refused, never past the end.
    ThumbnailFile::read(data, size, {2, 1});
    ThumbnailFile::read(data, size, {640, 360});
    if (size >= 2) {
        ThumbnailFile::read(data, size, {1 + data[0] % 32, 1 + data[1] % 32});
    }
    if (!PngHeader::parse(data, size)) {
        return 0;
    }
    PngHeader::hasIntactChunks(data, size);
    // Thumbnails of every kind: the usual one and a tiny one whose boxes are large.
    StreamingThumbnail::fromPng(data, size, 640);
    StreamingThumbnail::fromPng(data, size, 3);
    return 0;
}
