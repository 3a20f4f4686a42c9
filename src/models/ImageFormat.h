#pragma once

#include <QString>
#include <array>
#include <optional>

// How a capture is written to disk. The raw value is what the settings store
// keeps and what the format picker shows.
enum class ImageFormat { png, jpg };

namespace ImageFormats {

inline constexpr std::array<ImageFormat, 2> allCases{ImageFormat::png, ImageFormat::jpg};

QString rawValue(ImageFormat format);
// Exactly "PNG" or "JPG"; anything else is no format.
std::optional<ImageFormat> fromRawValue(const QString& text);
// The file-name extension, without the full stop.
QString fileExtension(ImageFormat format);

}  // namespace ImageFormats
