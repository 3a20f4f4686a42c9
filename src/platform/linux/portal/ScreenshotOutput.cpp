#include "platform/linux/portal/ScreenshotOutput.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <algorithm>

namespace ScreenshotOutput {

QString flawOf(const QImage& picture) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        return QStringLiteral("it is empty or not a picture");
    }
    if (!picture.hasAlphaChannel()) {
        return {};
    }
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(row, row + argb.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; })) {
            return {};
        }
    }
    return QStringLiteral("it is fully transparent");
}

std::optional<QByteArray> pngOf(const QImage& picture, QString& error) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) {
        error = writer.errorString();
        return std::nullopt;
    }
    return buffer.data();
}

ScreenshotOutcome writeNew(const QString& outputPath, const QByteArray& png) {
    QFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return {failedStatus,
                QStringLiteral("Cannot create %1: %2").arg(outputPath, output.errorString())};
    }
    const bool written = output.write(png) == png.size() && output.flush();
    output.close();
    if (!written || output.error() != QFileDevice::NoError) {
        const QString why = output.errorString();
        output.remove();
        return {failedStatus, QStringLiteral("Cannot write %1: %2").arg(outputPath, why)};
    }
    return {0, QString()};
}

ScreenshotOutcome writePicture(const QString& outputPath, const QImage& picture) {
    QString error;
    const std::optional<QByteArray> png = pngOf(picture, error);
    if (!png) {
        return {failedStatus, QStringLiteral("The picture could not be encoded: %1").arg(error)};
    }
    return writeNew(outputPath, *png);
}

}  // namespace ScreenshotOutput
