#include "models/CapturedImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "models/BitmapAllocation.h"
#include "models/ImageEncoding.h"

namespace {

QImage makeThumbnail(const QImage& image) {
    if (image.width() <= CapturedImage::thumbnailMaximumEdge &&
        image.height() <= CapturedImage::thumbnailMaximumEdge) {
        return image.copy();
    }
    return image.scaled(CapturedImage::thumbnailMaximumEdge, CapturedImage::thumbnailMaximumEdge,
                        Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

CapturedImage::CapturedImage(QByteArray encoded, QByteArray encodedFormat, const QImage& decoded)
    : encoded_(std::move(encoded)),
      encodedFormat_(std::move(encodedFormat)),
      pixelSize_(decoded.size()),
      thumbnail_(makeThumbnail(decoded)) {}

std::shared_ptr<const CapturedImage> CapturedImage::fromEncoded(QByteArray encoded,
                                                                QImage* decoded) {
    QByteArray format;
    QImage bitmap = decodeBytes(encoded, &format);
    if (bitmap.isNull()) {
        return nullptr;
    }
    if (decoded != nullptr) {
        *decoded = bitmap;
    }
    return std::make_shared<const CapturedImage>(std::move(encoded), format, bitmap);
}

std::shared_ptr<const CapturedImage> CapturedImage::fromFile(const QString& path, QImage* decoded) {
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
    return fromEncoded(std::move(encoded), decoded);
}

std::shared_ptr<const CapturedImage> CapturedImage::fromImage(const QImage& image) {
    if (image.isNull()) {
        return nullptr;
    }
    QByteArray encoded = ImageEncoding::encode(image, "png");
    if (encoded.isEmpty()) {
        return nullptr;
    }
    return std::make_shared<const CapturedImage>(std::move(encoded), QByteArray("png"), image);
}

QImage CapturedImage::decode() const {
    return decodeBytes(encoded_, nullptr);
}

QImage CapturedImage::decodeBytes(const QByteArray& encoded, QByteArray* format) {
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (format != nullptr) {
        *format = reader.format();
    }
    // The reader fills a bitmap of the right size and format in place.
    QImage bitmap = BitmapAllocation::bitmapForDecoding(reader.size(), reader.imageFormat());
    if (!reader.read(&bitmap)) {
        return QImage();
    }
    return bitmap;
}
