/*
 * Judges PNG bytes by their structure, without inflating a pixel. parse() accepts a signature
 * followed by a sound IHDR chunk; hasIntactChunks() calls it first, then walks the chunks from
 * IHDR to IEND. The helpers that read numbers and CRCs take no buffer size, so their callers
 * compare lengths with the bytes left before calling them.
 */
#include "models/PngHeader.h"

#include <libdeflate.h>

#include <array>
#include <cstring>

namespace {

constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t ihdrLength = 13;
// Length, type and CRC around every chunk's data.
constexpr std::size_t chunkOverhead = 12;

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

bool hasSignature(const std::uint8_t* data, std::size_t size) {
    return size >= signature.size() && std::memcmp(data, signature.data(), signature.size()) == 0;
}

// The CRC covers the chunk type and data.
bool crcMatches(const std::uint8_t* chunk, std::uint32_t length) {
    // The data starts 8 bytes in, after length and type, so the stored CRC sits right behind it at
    // 8 + length. The whole chunk must already be known to lie in the buffer.
    const std::uint32_t stored = bigEndian32(chunk + 8 + length);
    return libdeflate_crc32(0, chunk + 4, std::size_t(length) + 4) == stored;
}

bool isValidDepth(std::uint8_t colorType, std::uint8_t depth) {
    switch (colorType) {
        case 0:  // grey
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:  // palette
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:  // RGB
        case 4:  // grey and alpha
        case 6:  // RGBA
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

}  // namespace

std::optional<PngHeader> PngHeader::parse(const std::uint8_t* data, std::size_t size) {
    // The least size is 8 + 12 + 13 = 33 bytes, which keeps every fixed offset read below inside
    // the buffer.
    if (data == nullptr || !hasSignature(data, size) ||
        size < signature.size() + chunkOverhead + ihdrLength) {
        return std::nullopt;
    }
    const std::uint8_t* chunk = data + signature.size();
    if (bigEndian32(chunk) != ihdrLength || std::memcmp(chunk + 4, "IHDR", 4) != 0 ||
        !crcMatches(chunk, ihdrLength)) {
        return std::nullopt;
    }
    const std::uint8_t* fields = chunk + 8;
    PngHeader header;
    header.width = bigEndian32(fields);
    header.height = bigEndian32(fields + 4);
    header.bitDepth = fields[8];
    header.colorType = fields[9];
    const std::uint8_t compression = fields[10];
    const std::uint8_t filter = fields[11];
    const std::uint8_t interlace = fields[12];
    header.interlaced = interlace == 1;
    if (header.width == 0 || header.height == 0 || header.width > largestEdge ||
        header.height > largestEdge || !isValidDepth(header.colorType, header.bitDepth) ||
        compression != 0 || filter != 0 || interlace > 1) {
        return std::nullopt;
    }
    return header;
}

bool PngHeader::hasIntactChunks(const std::uint8_t* data, std::size_t size) {
    if (!parse(data, size)) {
        return false;
    }
    bool sawImageData = false;
    std::size_t offset = signature.size();
    // The offset never passes size, since each chunk is measured against the bytes left before it
    // is stepped over, so this unsigned subtraction cannot wrap. With 20 bytes left, a chunk may
    // carry at most 8 bytes of data.
    while (size - offset >= chunkOverhead) {
        const std::uint8_t* chunk = data + offset;
        const std::uint32_t length = bigEndian32(chunk);
        // PNG chunk lengths stay below 2^31; the subtraction cannot wrap.
        if (length > 0x7fffffffU || length > size - offset - chunkOverhead ||
            !crcMatches(chunk, length)) {
            return false;
        }
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) {
            sawImageData = true;
        }
        offset += chunkOverhead + length;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) {
            // IEND settles the answer: it must be empty, follow at least one IDAT and finish on
            // the last byte, so anything trailing it makes the file fail.
            return sawImageData && length == 0 && offset == size;
        }
    }
    // Fewer than 12 bytes remain and no IEND was met, so the file was cut short.
    return false;
}
