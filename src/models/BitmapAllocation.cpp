#include "models/BitmapAllocation.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

// Below this a bitmap fits in a handful of huge pages at best: not worth it.
constexpr qsizetype hugePageWorthwhileBytes = 8 * 1024 * 1024;
constexpr std::uintptr_t hugePageSize = 2 * 1024 * 1024;

}  // namespace

QImage BitmapAllocation::bitmapForDecoding(QSize size, QImage::Format format) {
    QImage bitmap(size, format);
    if (bitmap.isNull() || bitmap.sizeInBytes() < hugePageWorthwhileBytes) {
        return bitmap;
    }
#ifdef MADV_HUGEPAGE
    // The pixels are untouched so far; only whole huge pages inside them can
    // be backed by one. Advice the kernel does not take changes nothing.
    const auto start = reinterpret_cast<std::uintptr_t>(bitmap.bits());
    const std::uintptr_t first = (start + hugePageSize - 1) & ~(hugePageSize - 1);
    const std::uintptr_t end =
        (start + static_cast<std::uintptr_t>(bitmap.sizeInBytes())) & ~(hugePageSize - 1);
    if (end > first) {
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#endif
    return bitmap;
}
