#include "models/CapturedImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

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
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    const QImage bitmap = reader.read();
    if (bitmap.isNull()) {
        return nullptr;
    }
    buffer.close();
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
    return fromEncoded(file.readAll(), decoded);
}

std::shared_ptr<const CapturedImage> CapturedImage::fromImage(const QImage& image) {
    if (image.isNull()) {
        return nullptr;
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return nullptr;
    }
    buffer.close();
    return std::make_shared<const CapturedImage>(std::move(encoded), QByteArray("png"), image);
}

QImage CapturedImage::decode() const {
    QImage image;
    image.loadFromData(encoded_, encodedFormat_.isEmpty() ? nullptr : encodedFormat_.constData());
    return image;
}
