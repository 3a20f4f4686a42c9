#include "models/CapturedImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtDebug>
#include <atomic>
#include <mutex>

#include "models/BitmapAllocation.h"
#include "models/EncodedBytesOnDisk.h"
#include "models/ImageEncoding.h"
#include "models/PngHeader.h"
#include "models/StreamingThumbnail.h"
#include "models/ThumbnailFile.h"

namespace {

// Captures are made on worker threads too.
std::atomic<std::uint64_t> nextPictureId{1};

const auto* bytesOf(const QByteArray& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

// Qt refuses to decode anything above 256 MiB by default, which drops a capture
// of three 4K monitors or an 8K x 8K root. The limit becomes the largest
// 32-bit bitmap an X server could hand us; sizes are checked before decoding.
constexpr qint64 largestBitmapBytes =
    qint64(PngHeader::largestEdge) * qint64(PngHeader::largestEdge) * 4;

void allowCaptureSizedBitmaps() {
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(int(largestBitmapBytes / (1024 * 1024)) + 1);
    });
}

// A thumbnail's pixels as the image the card paints.
QImage imageOf(StreamingThumbnail::Pixels&& pixels) {
    // The vector moves into the image's cleanup, so its pixels are not copied.
    auto* rgba = new std::vector<std::uint8_t>(std::move(pixels.rgba));
    const QImage wrapped(
        rgba->data(), pixels.size.width, pixels.size.height, pixels.size.width * 4,
        QImage::Format_RGBA8888_Premultiplied,
        [](void* info) { delete static_cast<std::vector<std::uint8_t>*>(info); }, rgba);
    // The formats Qt paints fastest; opaque screenshots stay without alpha.
    return wrapped.convertToFormat(pixels.hasAlpha ? QImage::Format_ARGB32_Premultiplied
                                                   : QImage::Format_RGB32);
}

QImage smoothThumbnail(const QImage& image) {
    if (image.width() <= CapturedImage::thumbnailMaximumEdge &&
        image.height() <= CapturedImage::thumbnailMaximumEdge) {
        return image.copy();
    }
    return image.scaled(CapturedImage::thumbnailMaximumEdge, CapturedImage::thumbnailMaximumEdge,
                        Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The bitmap the bytes hold, and the name of their encoding; a null image
// when they do not decode or claim a size no screen could have.
QImage decodeBytes(const QByteArray& encoded, QByteArray* format) {
    allowCaptureSizedBitmaps();
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (format != nullptr) {
        *format = reader.format();
    }
    const QSize size = reader.size();
    if (size.isEmpty() || size.width() > int(PngHeader::largestEdge) ||
        size.height() > int(PngHeader::largestEdge)) {
        return QImage();
    }
    // The reader fills a bitmap of the right size and format in place.
    QImage bitmap = BitmapAllocation::bitmapForDecoding(size, reader.imageFormat());
    if (!reader.read(&bitmap)) {
        qWarning("Clipwren: could not decode a %dx%d picture: %s", size.width(), size.height(),
                 qPrintable(reader.errorString()));
        return QImage();
    }
    return bitmap;
}

}  // namespace

CapturedImage::CapturedImage(QByteArray encoded, QByteArray encodedFormat, QSize pixelSize,
                             QImage thumbnail)
    : encoded_(std::move(encoded)),
      encodedFormat_(std::move(encodedFormat)),
      pixelSize_(pixelSize),
      thumbnail_(std::move(thumbnail)),
      pictureId_(nextPictureId.fetch_add(1, std::memory_order_relaxed)) {}

CapturedImagePointer CapturedImage::fromEncoded(QByteArray encoded, Thumbnail thumbnail) {
    if (const auto header = PngHeader::parse(bytesOf(encoded), std::size_t(encoded.size()))) {
        if (!PngHeader::hasIntactChunks(bytesOf(encoded), std::size_t(encoded.size()))) {
            return nullptr;
        }
        auto image = std::make_shared<const CapturedImage>(
            std::move(encoded), QByteArray("png"), QSize(int(header->width), int(header->height)),
            QImage());
        if (thumbnail == Thumbnail::later) {
            return image;
        }
        QImage small = image->makeThumbnail();
        return small.isNull() ? nullptr : image->withThumbnail(std::move(small));
    }
    // A PNG whose header is damaged is not handed to another decoder.
    if (encoded.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8))) {
        return nullptr;
    }
    // Anything else is decoded once, for its size and thumbnail together.
    QByteArray format;
    const QImage bitmap = decodeBytes(encoded, &format);
    if (bitmap.isNull()) {
        return nullptr;
    }
    return std::make_shared<const CapturedImage>(std::move(encoded), format, bitmap.size(),
                                                 smoothThumbnail(bitmap));
}

CapturedImagePointer CapturedImage::fromFile(const QString& path, Thumbnail thumbnail) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    // Read exactly the file: the bytes are kept as long as the capture, and
    // readAll() would keep spare room with them.
    const qint64 size = file.size();
    QByteArray encoded(size, Qt::Uninitialized);
    if (size <= 0 || file.read(encoded.data(), size) != size) {
        return nullptr;
    }
    return fromEncoded(std::move(encoded), thumbnail);
}

CapturedImagePointer CapturedImage::fromImage(const QImage& image) {
    if (image.isNull()) {
        return nullptr;
    }
    QByteArray encoded = ImageEncoding::encode(image, "png");
    if (encoded.isEmpty()) {
        return nullptr;
    }
    return std::make_shared<const CapturedImage>(std::move(encoded), QByteArray("png"),
                                                 image.size(), smoothThumbnail(image));
}

QByteArray CapturedImage::encoded() const {
    if (!onDisk_) {
        return encoded_;
    }
    return onDisk_->read().value_or(QByteArray());
}

QImage CapturedImage::makeThumbnail() const {
    if (encodedFormat_ != "png") {
        const QImage bitmap = decode();
        return bitmap.isNull() ? QImage() : smoothThumbnail(bitmap);
    }
    const QByteArray bytes = encoded();
    auto pixels = StreamingThumbnail::fromPng(bytesOf(bytes), std::size_t(bytes.size()),
                                              thumbnailMaximumEdge);
    if (!pixels) {
        qWarning("Clipwren: the pixels of a %dx%d PNG do not decode", pixelSize_.width(),
                 pixelSize_.height());
        return QImage();
    }
    return imageOf(std::move(*pixels));
}

QImage CapturedImage::thumbnailFromToolFile(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QImage();
    }
    const qint64 size = file.size();
    if (size <= 0 || size > qint64(ThumbnailFile::largestSize(thumbnailMaximumEdge))) {
        return QImage();
    }
    QByteArray bytes(size, Qt::Uninitialized);
    if (file.read(bytes.data(), size) != size) {
        return QImage();
    }
    const StreamingThumbnail::Size expected = StreamingThumbnail::fittingSize(
        {pixelSize_.width(), pixelSize_.height()}, thumbnailMaximumEdge);
    auto pixels = ThumbnailFile::read(bytesOf(bytes), std::size_t(bytes.size()), expected);
    return pixels ? imageOf(std::move(*pixels)) : QImage();
}

CapturedImagePointer CapturedImage::withThumbnail(QImage thumbnail) const {
    auto copy =
        std::make_shared<CapturedImage>(encoded_, encodedFormat_, pixelSize_, std::move(thumbnail));
    copy->onDisk_ = onDisk_;
    copy->pictureId_ = pictureId_;
    return copy;
}

CapturedImagePointer CapturedImage::withBytesOnDisk(
    std::shared_ptr<const EncodedBytesOnDisk> onDisk) const {
    if (!onDisk) {
        return nullptr;
    }
    auto copy =
        std::make_shared<CapturedImage>(QByteArray(), encodedFormat_, pixelSize_, thumbnail_);
    copy->onDisk_ = std::move(onDisk);
    copy->pictureId_ = pictureId_;
    return copy;
}

CapturedImagePointer CapturedImage::withBytesInMemory() const {
    QByteArray bytes = encoded();
    if (bytes.isEmpty()) {
        return nullptr;
    }
    auto copy =
        std::make_shared<CapturedImage>(std::move(bytes), encodedFormat_, pixelSize_, thumbnail_);
    copy->pictureId_ = pictureId_;
    return copy;
}

QImage CapturedImage::decode() const {
    return decodeBytes(encoded(), nullptr);
}
