// libFuzzer entry for the decode path a capture file goes through: the header
// and chunk check, then the row-by-row thumbnail decode.
#include <cstddef>
#include <cstdint>

#include "models/PngHeader.h"
#include "models/StreamingThumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!PngHeader::parse(data, size)) {
        return 0;
    }
    PngHeader::hasIntactChunks(data, size);
    // Thumbnails of every kind: the usual one and a tiny one whose boxes are large.
    StreamingThumbnail::fromPng(data, size, 640);
    StreamingThumbnail::fromPng(data, size, 3);
    return 0;
}
