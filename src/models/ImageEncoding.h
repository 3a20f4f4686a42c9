#pragma once

#include <QByteArray>
#include <QImage>

// Encodes bitmaps in memory, for the clipboard and for files: one place that
// knows how Qt's image writers are driven.
namespace ImageEncoding {

struct Options {
    int quality = -1;      // lossy formats: 0 to 100; -1 leaves the writer's default
    int compression = -1;  // the writer's own compression setting; -1 leaves its default
};

// The image in the named format ("png", "jpeg", "tiff"); empty when it cannot
// be encoded.
QByteArray encode(const QImage& image, const char* format, Options options = {});

}  // namespace ImageEncoding
