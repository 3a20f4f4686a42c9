#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>

class CapturedImage;
class EncodedBytesOnDisk;
using CapturedImagePointer = std::shared_ptr<const CapturedImage>;

// A captured picture, shared and immutable. It keeps the encoded bytes the
// capture tool wrote (so they can be offered and saved as they are), the pixel
// size and a small thumbnail, and decodes the full bitmap only on demand, so a
// list of captures does not hold full-size bitmaps alive. The bytes may live
// in a file of ours instead of memory; they are then read back when needed.
class CapturedImage {
public:
    // Longest edge of the thumbnail kept with every capture, in pixels.
    static constexpr int thumbnailMaximumEdge = 640;

    // Whether a PNG's thumbnail is made at once or left to `makeThumbnail`,
    // for a caller that wants to offer the bytes before any pixel is decoded.
    enum class Thumbnail { now, later };

    // Nothing when the bytes are not an image. A PNG is checked by its header
    // and chunks only; its thumbnail (when made now) comes from a row-by-row
    // decode and nothing fails to decode. Other encodings are decoded once.
    static CapturedImagePointer fromEncoded(QByteArray encoded,
                                            Thumbnail thumbnail = Thumbnail::now);
    // Nothing when the file cannot be read or is not an image.
    static CapturedImagePointer fromFile(const QString& path, Thumbnail thumbnail = Thumbnail::now);
    // Encodes a bitmap as PNG; nothing for a null image.
    static CapturedImagePointer fromImage(const QImage& image);

    // The encoded bytes, read back from disk when they are kept there; empty
    // when they can no longer be had.
    QByteArray encoded() const;
    // Whether `encoded()` is answered from memory.
    bool holdsBytesInMemory() const { return !onDisk_; }
    // The encoding of `encoded()`, as Qt names it ("png", "jpeg", ...).
    const QByteArray& encodedFormat() const { return encodedFormat_; }
    QSize pixelSize() const { return pixelSize_; }
    // Null until made when the image was read with `Thumbnail::later`.
    const QImage& thumbnail() const { return thumbnail_; }

    // The thumbnail, made from the bytes without keeping a full-size bitmap;
    // a null image when the pixels do not decode. Safe on any thread.
    QImage makeThumbnail() const;
    // The thumbnail the capture tool wrote for these pixels at `path`, when
    // the file holds one of the size makeThumbnail() gives; a null image
    // otherwise (missing, cut short, another size).
    QImage thumbnailFromToolFile(const QString& path) const;
    // The same picture and bytes with `thumbnail` as its thumbnail.
    CapturedImagePointer withThumbnail(QImage thumbnail) const;
    // The same picture with its bytes kept in `onDisk` rather than in memory.
    CapturedImagePointer withBytesOnDisk(std::shared_ptr<const EncodedBytesOnDisk> onDisk) const;
    // The same picture with its bytes in memory, read back when they were on
    // disk; nothing when they can no longer be read.
    CapturedImagePointer withBytesInMemory() const;
    // Whether both come from the same capture: true for an image and its
    // copies with a thumbnail, false for another capture of the same pixels.
    bool isSamePicture(const CapturedImage& other) const { return pictureId_ == other.pictureId_; }
    // The number given to this captured picture, shared by its copies with a thumbnail.
    std::uint64_t pictureId() const { return pictureId_; }

    // Decodes the full bitmap afresh; callers keep it only as long as they need it.
    QImage decode() const;

    CapturedImage(QByteArray encoded, QByteArray encodedFormat, QSize pixelSize, QImage thumbnail);

private:
    QByteArray encoded_;
    QByteArray encodedFormat_;
    QSize pixelSize_;
    QImage thumbnail_;
    // Where the bytes are when `encoded_` does not hold them.
    std::shared_ptr<const EncodedBytesOnDisk> onDisk_;
    // Given once per captured picture and kept by `withThumbnail`.
    std::uint64_t pictureId_;
};
