#include "services/CapturedImageMimeData.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

// TIFF's LZW compression in the Qt TIFF writer; lossless and far smaller than raw.
constexpr int tiffLzwCompression = 1;

QByteArray encode(const QImage& image, const char* format, int compression = -1) {
    if (image.isNull()) {
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (compression >= 0) {
        writer.setCompression(compression);
    }
    if (!writer.write(image)) {
        return {};
    }
    buffer.close();
    return bytes;
}

}  // namespace

CapturedImageMimeData::CapturedImageMimeData(CapturedImagePointer image)
    : image_(std::move(image)) {}

QStringList CapturedImageMimeData::formats() const {
    return {pngType, tiffType};
}

bool CapturedImageMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == pngType || mimeType == tiffType;
}

// Every paste asks again, so whatever had to be encoded is kept. On X11 the
// clipboard answers from the event loop (large data in INCR chunks, with a
// timeout for receivers that go away), so serving cached bytes never waits.
QVariant CapturedImageMimeData::retrieveData(const QString& mimeType, QMetaType) const {
    QByteArray bytes;
    if (mimeType == pngType) {
        bytes = pngBytes();
    } else if (mimeType == tiffType) {
        bytes = tiffBytes();
    }
    if (bytes.isEmpty()) {
        return {};
    }
    return bytes;
}

QByteArray CapturedImageMimeData::pngBytes() const {
    if (!image_) {
        return {};
    }
    // The capture tool already wrote a PNG: hand out those bytes untouched.
    if (image_->encodedFormat() == "png") {
        return image_->encoded();
    }
    if (!png_) {
        png_ = encode(image_->decode(), "png");
    }
    return *png_;
}

QByteArray CapturedImageMimeData::tiffBytes() const {
    if (!image_) {
        return {};
    }
    if (!tiff_) {
        tiff_ = encode(image_->decode(), "tiff", tiffLzwCompression);
    }
    return *tiff_;
}
