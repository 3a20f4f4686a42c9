/*
 * Builds PNG files in memory, alters chosen chunks or bytes, and feeds them to the header parser,
 * the chunk checker and the thumbnail and bitmap decoders. The helpers recompute a chunk's CRC
 * after changing it, so a file can be wrong in one respect while its checksums still hold, and a
 * rejection can be traced to that one thing. Thumbnails are compared with Qt's own smooth scaling
 * within a tolerance, not bit for bit. The last test counts live bitmaps to show that a decoded
 * picture is released with its last user.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include "models/BitmapAllocation.h"
#include "models/CapturedImage.h"
#include "models/PngHeader.h"
#include "models/StreamingThumbnail.h"

namespace {

// The buffer writes straight into the byte array, so the encoded file is complete once write()
// returns.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Something with edges, gradients and flat areas, like a desktop.
QImage busyPicture(QSize size, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y) {
        // Treating a row as QRgb needs a format with 32 bits per pixel, so callers may pass no
        // other kind.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Red rises from 0 to 255 across the width, green repeats down the rows, and blue
            // switches between 0 and 200 in blocks of 37 by 23. The max() keeps a picture one
            // pixel wide from dividing by zero.
            line[x] = qRgb((x * 255) / std::max(1, size.width() - 1), (y * 7) % 256,
                           ((x / 37 + y / 23) % 2) * 200);
        }
    }
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(size.width() / 4, size.height() / 4), size / 3), Qt::white);
    return image;
}

// The CRC-32 that PNG uses, worked out bit by bit without a table: it starts with all bits set and
// is inverted at the end.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffU;
    for (const char c : bytes) {
        // char may be signed; without the cast a byte of 0x80 or more would be sign-extended and
        // disturb the upper 24 bits.
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit) {
            // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is mixed in only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

// The chunk starting at `offset` with its data replaced and a matching CRC.
QByteArray withChunkData(QByteArray png, qsizetype offset, const QByteArray& data) {
    // A chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC. The offset
    // must point at the length, not at the type.
    const quint32 length = qFromBigEndian<quint32>(png.constData() + offset);
    const QByteArray type = png.mid(offset + 4, 4);
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    // The CRC covers the type and the data but not the length field.
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    // The old chunk takes up its data length plus 12 bytes for length, type and CRC. The new data
    // may be longer or shorter, so later offsets can move.
    return png.replace(offset, 12 + length, chunk + crc);
}

qsizetype chunkOffset(const QByteArray& png, const char* type) {
    // The type stands 4 bytes into its chunk, hence the step back. It must occur in the file: a
    // failed search gives -1, and so an offset of -5.
    return png.indexOf(type) - 4;
}

std::optional<QSize> headerSize(const QByteArray& bytes) {
    const auto header = PngHeader::parse(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                         std::size_t(bytes.size()));
    if (!header) {
        return std::nullopt;
    }
    return QSize(int(header->width), int(header->height));
}

QByteArray withHeaderFields(const QByteArray& png, quint32 width, quint32 height, char depth = 8,
                            char colorType = 2) {
    // The IHDR data: width at 0, height at 4, bit depth at 8 and colour type at 9. The last three
    // bytes, for compression, filter and interlace, stay 0.
    QByteArray fields(13, '\0');
    qToBigEndian<quint32>(width, fields.data());
    qToBigEndian<quint32>(height, fields.data() + 4);
    fields[8] = depth;
    fields[9] = colorType;
    // IHDR follows the 8-byte signature. Its CRC is made to match, so a rejected case fails for
    // its field values and not for its checksum.
    return withChunkData(png, 8, fields);
}

TEST(PngHeaderTest, ReadsTheSizeFromTheHeaderAloneAndRejectsGarbage) {
    const QByteArray png = pngOf(busyPicture(QSize(300, 200)));
    // The header is the first 33 bytes; nothing after it is looked at.
    const QByteArray headerOnly = png.left(33);
    QByteArray badCrc = png;
    // 8 bytes of signature, 4 of length, 4 of type and 13 of data put the first CRC byte at index
    // 29.
    badCrc[29] = char(badCrc[29] ^ 1);
    QByteArray badSignature = png;
    badSignature[1] = 'Q';

    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QSize> expected;
    };
    const Case cases[] = {
        {"whole file", png, QSize(300, 200)},
        {"header only", headerOnly, QSize(300, 200)},
        {"8K x 8K", withHeaderFields(headerOnly, 7680, 7680), QSize(7680, 7680)},
        {"three 4K side by side", withHeaderFields(headerOnly, 11520, 2160), QSize(11520, 2160)},
        {"1 x N", withHeaderFields(headerOnly, 1, 5000), QSize(1, 5000)},
        {"cut inside the header", png.left(32), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"not a PNG", QByteArray("GIF89a and then some more bytes to be long enough"),
         std::nullopt},
        {"damaged signature", badSignature, std::nullopt},
        {"header CRC wrong", badCrc, std::nullopt},
        {"zero width", withHeaderFields(headerOnly, 0, 10), std::nullopt},
        {"zero height", withHeaderFields(headerOnly, 10, 0), std::nullopt},
        {"wider than any screen", withHeaderFields(headerOnly, 40000, 10), std::nullopt},
        {"2^31 tall", withHeaderFields(headerOnly, 10, 0x80000000U), std::nullopt},
        {"RGB at 4 bits", withHeaderFields(headerOnly, 10, 10, 4, 2), std::nullopt},
        {"unknown colour type", withHeaderFields(headerOnly, 10, 10, 8, 5), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(headerSize(c.bytes), c.expected) << c.name;
    }
}

TEST(PngHeaderTest, FindsTruncatedAndDamagedFilesWithoutInflating) {
    const QByteArray png = pngOf(busyPicture(QSize(120, 80)));
    const auto intact = [](const QByteArray& bytes) {
        return PngHeader::hasIntactChunks(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          std::size_t(bytes.size()));
    };
    QByteArray flipped = png;
    // Changes one bit without repairing the CRC, which is how the damage can be found without
    // inflating.
    flipped[png.size() / 2] = char(flipped[png.size() / 2] ^ 0x10);

    EXPECT_TRUE(intact(png));
    EXPECT_FALSE(intact(png.left(png.size() - 1))) << "IEND cut";
    EXPECT_FALSE(intact(png.left(png.size() / 2))) << "cut in the image data";
    EXPECT_FALSE(intact(png + "trailing")) << "bytes after IEND";
    EXPECT_FALSE(intact(flipped)) << "a bit flipped in the image data";
    // The first 33 bytes are the signature and IHDR, and the last 12 are IEND, which has no data.
    // Both chunks are well formed, so the missing image data alone must cause the rejection.
    EXPECT_FALSE(intact(png.left(33) + png.right(12))) << "no image data";
}

// Mean and largest channel difference between two pictures of one size.
std::pair<double, int> difference(const QImage& a, const QImage& b) {
    // A common format makes the channels comparable and gives opaque pictures an alpha of 255.
    // Both pictures must have the same size, since the loops use the left one's.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                                qAlpha(p) - qAlpha(q)}) {
                total += std::abs(d);
                largest = std::max(largest, std::abs(d));
            }
        }
    }
    // Averaged over four channels per pixel: a total of 8 over a 2 by 1 picture gives a mean of 1.
    return {total / (4.0 * left.width() * left.height()), largest};
}

TEST(StreamingThumbnailTest, LooksLikeASmoothScaleOfTheFullPicture) {
    struct Case {
        const char* name;
        QSize size;
    };
    const Case cases[] = {
        {"4K", QSize(3840, 2160)},          {"odd ratio", QSize(1999, 1001)},
        {"one column", QSize(1, 5000)},     {"very wide", QSize(24000, 30)},
        {"already small", QSize(500, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage full = busyPicture(c.size);
        // With later, no thumbnail is made here, so makeThumbnail() below does the work from the
        // encoded bytes.
        const auto image = CapturedImage::fromEncoded(pngOf(full), CapturedImage::Thumbnail::later);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelSize(), c.size);
        const QImage thumbnail = image->makeThumbnail();
        // Pictures within 640 by 640 are expected at their own size; larger ones are fitted into
        // that box, so 3840 by 2160 becomes 640 by 360.
        const QImage smooth =
            full.width() <= 640 && full.height() <= 640
                ? full
                : full.scaled(640, 640, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Stops here on a mismatch, because difference() would read outside the smaller picture.
        ASSERT_EQ(thumbnail.size(), smooth.size());
        EXPECT_FALSE(thumbnail.hasAlphaChannel());
        const auto [mean, largest] = difference(thumbnail, smooth);
        // The mean catches a shift over the whole picture, while the largest difference catches a
        // few bad pixels that the mean would hide.
        EXPECT_LT(mean, 3.0);
        EXPECT_LT(largest, 100);
    }
}

TEST(StreamingThumbnailTest, KeepsTransparencyWithoutBleedingHiddenColour) {
    // Invisible red next to opaque blue: an average that ignored alpha would
    // turn the edge purple.
    QImage picture(1280, 8, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 0, 0, 0));
    for (int y = 0; y < picture.height(); ++y) {
        // Even columns become opaque blue and odd ones keep the invisible red.
        for (int x = 0; x < picture.width(); x += 2) {
            picture.setPixel(x, y, qRgba(0, 0, 255, 255));
        }
    }
    const QImage thumbnail =
        CapturedImage::fromEncoded(pngOf(picture), CapturedImage::Thumbnail::later)
            ->makeThumbnail()
            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(thumbnail.size(), QSize(640, 4));
    // Halving the size makes this pixel cover two blue and two invisible ones. Alpha averages 255
    // and 0 to about 128; weighted by alpha, the red adds nothing and blue stays near 255.
    const QRgb pixel = thumbnail.pixel(100, 2);
    EXPECT_NEAR(qAlpha(pixel), 128, 1);
    EXPECT_EQ(qRed(pixel), 0);
    EXPECT_NEAR(qBlue(pixel), 255, 2);
}

TEST(StreamingThumbnailTest, ImageDataThatDoesNotInflateGivesNoThumbnail) {
    const QByteArray png = pngOf(busyPicture(QSize(200, 100)));
    const qsizetype idat = chunkOffset(png, "IDAT");
    const quint32 length = qFromBigEndian<quint32>(png.constData() + idat);
    QByteArray data = png.mid(idat + 8, length);
    // Starts at 2 to keep the two-byte zlib header, then overwrites each third byte, so the
    // failure comes while inflating.
    for (qsizetype i = 2; i < data.size(); i += 3) {
        data[i] = char(0xA5);
    }
    const QByteArray damaged = withChunkData(png, idat, data);

    // The chunks are intact, so the header is read; only the pixels fail.
    const auto image = CapturedImage::fromEncoded(damaged, CapturedImage::Thumbnail::later);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->makeThumbnail().isNull());
    // Making the thumbnail at once brings the same damage to light during loading, so no image is
    // returned at all.
    EXPECT_FALSE(CapturedImage::fromEncoded(damaged)) << "made with its thumbnail at once";
    EXPECT_FALSE(CapturedImage::fromEncoded(withChunkData(png, idat, data.left(data.size() / 2))))
        << "image data that ends early";
}

TEST(BitmapAllocationTest, AFullBitmapLivesOnlyWhileItIsUsed) {
    const auto image = CapturedImage::fromEncoded(pngOf(busyPicture(QSize(1920, 1080))));
    ASSERT_TRUE(image);
    // Compared relative to this count, so bitmaps that are already alive do not matter.
    const qint64 aliveBefore = BitmapAllocation::bitmapsAlive();
    {
        const QImage bitmap = image->decode();
        ASSERT_EQ(bitmap.size(), QSize(1920, 1080));
        // PNG is lossless, so the decoded pixel must equal the source exactly.
        EXPECT_EQ(bitmap.pixel(0, 0), busyPicture(QSize(1920, 1080)).pixel(0, 0));
        EXPECT_EQ(BitmapAllocation::bitmapsAlive(), aliveBefore + 1);
    }
    // The captured image is still in scope here, so the count also shows that it does not hold on
    // to the bitmap it decoded.
    EXPECT_EQ(BitmapAllocation::bitmapsAlive(), aliveBefore);
}

}  // namespace
