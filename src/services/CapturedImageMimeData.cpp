#include "services/CapturedImageMimeData.h"

#include "models/ImageEncoding.h"

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");
const QString uriListType = QStringLiteral("text/uri-list");

// TIFF's LZW compression in the Qt TIFF writer; lossless and far smaller than raw.
constexpr int tiffLzwCompression = 1;

}  // namespace

CapturedImageMimeData::CapturedImageMimeData(CapturedImagePointer image, std::optional<QUrl> file)
    : image_(std::move(image)), file_(std::move(file)) {}

QStringList CapturedImageMimeData::formats() const {
    if (file_) {
        return {pngType, tiffType, uriListType};
    }
    return {pngType, tiffType};
}

bool CapturedImageMimeData::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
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
    } else if (mimeType == uriListType && file_) {
        // RFC 2483: one URI a line, each line ended by CR LF.
        bytes = file_->toEncoded() + "\r\n";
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
        png_ = ImageEncoding::encode(image_->decode(), "png");
    }
    return *png_;
}

QByteArray CapturedImageMimeData::tiffBytes() const {
    if (!image_) {
        return {};
    }
    if (!tiff_) {
        tiff_ =
            ImageEncoding::encode(image_->decode(), "tiff", {.compression = tiffLzwCompression});
    }
    return *tiff_;
}
