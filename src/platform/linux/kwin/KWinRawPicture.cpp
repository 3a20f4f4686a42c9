#include "platform/linux/kwin/KWinRawPicture.h"

#include <cstring>

namespace {

// Larger than any desktop, small enough that a row count times a stride
// cannot overflow.
constexpr quint32 largestSide = 1U << 16;
constexpr qint64 largestPicture = qint64(1) << 31;

struct Layout {
    int width = 0;
    int height = 0;
    qsizetype stride = 0;
    QImage::Format format = QImage::Format_Invalid;
    qsizetype rowBytes = 0;
};

std::optional<quint32> unsignedValue(const QVariantMap& results, const char* key) {
    bool ok = false;
    const QVariant value = results.value(QString::fromLatin1(key));
    const quint32 number = value.toUInt(&ok);
    if (!value.isValid() || !ok) {
        return std::nullopt;
    }
    return number;
}

std::optional<Layout> layoutOf(const QVariantMap& results, QString& error) {
    if (results.value(QStringLiteral("type")).toString() != QStringLiteral("raw")) {
        error = QStringLiteral("it is not in raw pixels");
        return std::nullopt;
    }
    const auto width = unsignedValue(results, "width");
    const auto height = unsignedValue(results, "height");
    const auto stride = unsignedValue(results, "stride");
    const auto format = unsignedValue(results, "format");
    if (!width || !height || !stride || !format) {
        error = QStringLiteral("its size or pixel format is missing");
        return std::nullopt;
    }
    if (*width == 0 || *height == 0 || *width > largestSide || *height > largestSide) {
        error = QStringLiteral("it is %1×%2 pixels").arg(*width).arg(*height);
        return std::nullopt;
    }
    // Only formats whose pixels stand for themselves: no colour table, no
    // packed bits.
    const auto imageFormat = static_cast<QImage::Format>(*format);
    const int bitsPerPixel = *format > QImage::Format_Invalid && *format < QImage::NImageFormats
                                 ? QImage::toPixelFormat(imageFormat).bitsPerPixel()
                                 : 0;
    if (bitsPerPixel < 8 || bitsPerPixel % 8 != 0 || imageFormat == QImage::Format_Indexed8) {
        error = QStringLiteral("its pixel format %1 is unknown").arg(*format);
        return std::nullopt;
    }
    Layout layout{int(*width), int(*height), qsizetype(*stride), imageFormat,
                  qsizetype(*width) * (bitsPerPixel / 8)};
    if (layout.stride < layout.rowBytes || qint64(layout.stride) * layout.height > largestPicture) {
        error = QStringLiteral("its rows of %1 bytes do not hold it").arg(*stride);
        return std::nullopt;
    }
    return layout;
}

}  // namespace

namespace KWinRawPicture {

std::optional<qsizetype> byteCount(const QVariantMap& results, QString& error) {
    const std::optional<Layout> layout = layoutOf(results, error);
    if (!layout) {
        return std::nullopt;
    }
    return layout->stride * layout->height;
}

QImage decode(const QVariantMap& results, const QByteArray& bytes, QString& error) {
    const std::optional<Layout> layout = layoutOf(results, error);
    if (!layout) {
        return {};
    }
    if (bytes.size() < layout->stride * layout->height) {
        error = QStringLiteral("only %1 of its %2 bytes arrived")
                    .arg(bytes.size())
                    .arg(layout->stride * layout->height);
        return {};
    }
    QImage picture(layout->width, layout->height, layout->format);
    if (picture.isNull()) {
        error = QStringLiteral("there is no memory for it");
        return {};
    }
    for (int y = 0; y < layout->height; ++y) {
        std::memcpy(picture.scanLine(y), bytes.constData() + y * layout->stride,
                    size_t(layout->rowBytes));
    }
    return picture;
}

}  // namespace KWinRawPicture
