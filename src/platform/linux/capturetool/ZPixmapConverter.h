#pragma once

#include <cstddef>
#include <cstdint>

// How the X server lays out the root window's pixels in a ZPixmap image:
// bits per pixel, the byte order of a pixel, the visual's channel masks and
// the padding at the end of each row.
struct ZPixmapFormat {
    int bitsPerPixel = 32;
    bool mostSignificantByteFirst = false;
    std::uint32_t redMask = 0xff0000;
    std::uint32_t greenMask = 0x00ff00;
    std::uint32_t blueMask = 0x0000ff;
    int scanlinePad = 32;
};

// Converts ZPixmap rows in the server's format to 8-bit RGB rows. The usual
// TrueColor layout (32 bits, 8 bits per channel, little-endian) takes a fast
// path; any other 16, 24 or 32-bit TrueColor layout goes through the masks.
class ZPixmapConverter {
public:
    // Throws CaptureFailure for a layout it cannot read (a colour map, 8 bits).
    explicit ZPixmapConverter(const ZPixmapFormat& format);

    // Bytes of one row of the server's image, padding included.
    std::size_t serverRowBytes(int width) const;
    // Reads `rows` rows of `width` pixels from `source` (serverRowBytes apart)
    // into `rgb` (width * 3 bytes apart).
    void convert(const std::uint8_t* source, int width, int rows, std::uint8_t* rgb) const;

private:
    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;
        std::uint32_t maximum = 0;
    };
    static Channel channelFor(std::uint32_t mask);
    std::uint32_t pixelAt(const std::uint8_t* bytes) const;
    static std::uint8_t scaled(std::uint32_t pixel, const Channel& channel);

    ZPixmapFormat format_;
    int bytesPerPixel_ = 4;
    Channel red_;
    Channel green_;
    Channel blue_;
    bool commonLayout_ = false;
};
