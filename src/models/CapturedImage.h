#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>

// A captured picture, shared and immutable. It keeps the encoded bytes the
// capture tool wrote (so they can be offered and saved as they are), the pixel
// size and a small thumbnail, and decodes the full bitmap only on demand, so a
// list of captures does not hold full-size bitmaps alive.
class CapturedImage {
public:
    // Longest edge of the thumbnail kept with every capture, in pixels.
    static constexpr int thumbnailMaximumEdge = 640;

    // Nothing when the bytes do not decode as an image. The full bitmap is
    // decoded once here; a caller that needs it right away can take it through
    // `decoded` instead of decoding again.
    static std::shared_ptr<const CapturedImage> fromEncoded(QByteArray encoded,
                                                            QImage* decoded = nullptr);
    // Nothing when the file cannot be read or does not decode.
    static std::shared_ptr<const CapturedImage> fromFile(const QString& path,
                                                         QImage* decoded = nullptr);
    // Encodes a bitmap as PNG; nothing for a null image.
    static std::shared_ptr<const CapturedImage> fromImage(const QImage& image);

    const QByteArray& encoded() const { return encoded_; }
    // The encoding of `encoded()`, as Qt names it ("png", "jpeg", ...).
    const QByteArray& encodedFormat() const { return encodedFormat_; }
    QSize pixelSize() const { return pixelSize_; }
    const QImage& thumbnail() const { return thumbnail_; }
    // Decodes the full bitmap afresh; callers keep it only as long as they need it.
    QImage decode() const;

    CapturedImage(QByteArray encoded, QByteArray encodedFormat, const QImage& decoded);

private:
    // The bitmap the bytes hold, and the name of their encoding; a null image
    // when they do not decode.
    static QImage decodeBytes(const QByteArray& encoded, QByteArray* format);

    QByteArray encoded_;
    QByteArray encodedFormat_;
    QSize pixelSize_;
    QImage thumbnail_;
};

using CapturedImagePointer = std::shared_ptr<const CapturedImage>;
