#pragma once

#include <QImage>
#include <QSize>

// Memory for the full-size bitmap of a screenshot. A 4K or 5K bitmap is tens
// of megabytes of fresh pages, and faulting them in 4 KiB at a time costs as
// much as decoding the picture; asking the kernel for huge pages avoids that.
namespace BitmapAllocation {

// An uninitialised bitmap to decode into; a null image when it cannot be made.
QImage bitmapForDecoding(QSize size, QImage::Format format);

}  // namespace BitmapAllocation
