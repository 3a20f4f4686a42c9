#include "ZPixmapConverter.h"

#include <bit>
#include <string>

#include "CaptureFailure.h"

ZPixmapConverter::ZPixmapConverter(const ZPixmapFormat& format)
    : format_(format),
      bytesPerPixel_(format.bitsPerPixel / 8),
      red_(channelFor(format.redMask)),
      green_(channelFor(format.greenMask)),
      blue_(channelFor(format.blueMask)) {
    const bool supportedDepth =
        format.bitsPerPixel == 16 || format.bitsPerPixel == 24 || format.bitsPerPixel == 32;
    if (!supportedDepth || red_.maximum == 0 || green_.maximum == 0 || blue_.maximum == 0 ||
        format.scanlinePad <= 0 || format.scanlinePad % 8 != 0) {
        throw CaptureFailure("the screen's pixel format is not supported (" +
                             std::to_string(format.bitsPerPixel) + " bits per pixel)");
    }
    commonLayout_ = format.bitsPerPixel == 32 && !format.mostSignificantByteFirst &&
                    format.redMask == 0xff0000 && format.greenMask == 0x00ff00 &&
                    format.blueMask == 0x0000ff;
}

ZPixmapConverter::Channel ZPixmapConverter::channelFor(std::uint32_t mask) {
    Channel channel;
    if (mask == 0) {
        return channel;
    }
    channel.mask = mask;
    channel.shift = std::countr_zero(mask);
    channel.maximum = mask >> channel.shift;
    return channel;
}

std::size_t ZPixmapConverter::serverRowBytes(int width) const {
    const std::size_t bits = static_cast<std::size_t>(width) * format_.bitsPerPixel;
    const std::size_t pad = format_.scanlinePad;
    return (bits + pad - 1) / pad * pad / 8;
}

std::uint32_t ZPixmapConverter::pixelAt(const std::uint8_t* bytes) const {
    std::uint32_t pixel = 0;
    if (format_.mostSignificantByteFirst) {
        for (int i = 0; i < bytesPerPixel_; ++i) {
            pixel = (pixel << 8) | bytes[i];
        }
    } else {
        for (int i = bytesPerPixel_ - 1; i >= 0; --i) {
            pixel = (pixel << 8) | bytes[i];
        }
    }
    return pixel;
}

std::uint8_t ZPixmapConverter::scaled(std::uint32_t pixel, const Channel& channel) {
    const std::uint32_t value = (pixel & channel.mask) >> channel.shift;
    if (channel.maximum == 255) {
        return static_cast<std::uint8_t>(value);
    }
    // Round to the nearest 8-bit level, so a full channel stays 255.
    return static_cast<std::uint8_t>((value * 255 + channel.maximum / 2) / channel.maximum);
}

void ZPixmapConverter::convert(const std::uint8_t* source, int width, int rows,
                               std::uint8_t* rgb) const {
    const std::size_t sourceStride = serverRowBytes(width);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = source + sourceStride * y;
        std::uint8_t* out = rgb + static_cast<std::size_t>(width) * 3 * y;
        if (commonLayout_) {
            // Bytes are blue, green, red, unused.
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            continue;
        }
        for (int x = 0; x < width; ++x, in += bytesPerPixel_, out += 3) {
            const std::uint32_t pixel = pixelAt(in);
            out[0] = scaled(pixel, red_);
            out[1] = scaled(pixel, green_);
            out[2] = scaled(pixel, blue_);
        }
    }
}
