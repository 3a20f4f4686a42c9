/*
 * Turns a format into its stored text or its file extension, and finds a format by comparing text
 * with what rawValue() gives, so the two directions agree.
 */
#include "models/ImageFormat.h"

namespace ImageFormats {

QString rawValue(ImageFormat format) {
    return format == ImageFormat::png ? QStringLiteral("PNG") : QStringLiteral("JPG");
}

std::optional<ImageFormat> fromRawValue(const QString& text) {
    for (const ImageFormat format : allCases) {
        // The comparison is case-sensitive: "png" finds nothing.
        if (rawValue(format) == text) {
            return format;
        }
    }
    return std::nullopt;
}

QString fileExtension(ImageFormat format) {
    return format == ImageFormat::png ? QStringLiteral("png") : QStringLiteral("jpg");
}

}  // namespace ImageFormats
