/*
 * Runs a bitmap through Qt's image writer into a memory buffer, giving an empty array for a null
 * image or a failed write.
 */
#include "models/ImageEncoding.h"

#include <QBuffer>
#include <QImageWriter>

QByteArray ImageEncoding::encode(const QImage& image, const char* format, Options options) {
    if (image.isNull()) {
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (options.quality >= 0) {
        writer.setQuality(options.quality);
    }
    if (options.compression >= 0) {
        writer.setCompression(options.compression);
    }
    // A failed write may leave part of a file in the array, so those bytes are dropped.
    if (!writer.write(image)) {
        return {};
    }
    buffer.close();
    return bytes;
}
