#include "models/BitmapAllocation.h"

#include <malloc.h>
#include <sys/mman.h>

#include <QtDebug>
#include <atomic>
#include <cstdint>
#include <limits>

namespace {

constexpr std::uintptr_t hugePageSize = 2 * 1024 * 1024;
// glibc's default is 128 KiB but it rises after each large free, up to 32 MiB,
// after which a freed 4K bitmap's worth of arena stays resident. A fixed value
// keeps blocks of this size and above on their own mappings.
constexpr int mmapThreshold = 4 * 1024 * 1024;

std::atomic<qint64> made{0};
std::atomic<qint64> alive{0};

struct Mapping {
    void* start;
    std::size_t length;
};

// QImage calls this when the last image sharing the pixels goes.
void unmapBitmap(void* info) {
    const auto* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->start, mapping->length);
    delete mapping;
    alive.fetch_sub(1, std::memory_order_relaxed);
}

void adviseHugePages(void* start, std::size_t length) {
#ifdef MADV_HUGEPAGE
    // Only whole huge pages inside the mapping can be backed by one; advice
    // the kernel does not take changes nothing.
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (begin + hugePageSize - 1) & ~(hugePageSize - 1);
    const std::uintptr_t end = (begin + length) & ~(hugePageSize - 1);
    if (end > first) {
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#else
    (void)start;
    (void)length;
#endif
}

}  // namespace

QImage BitmapAllocation::bitmapForDecoding(QSize size, QImage::Format format) {
    if (size.isEmpty() || format == QImage::Format_Invalid) {
        return QImage();
    }
    // The row length QImage itself would use: 32-bit aligned.
    const qint64 depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = ((qint64(size.width()) * depth + 31) / 32) * 4;
    const qint64 length = bytesPerLine * size.height();
    if (bytesPerLine > std::numeric_limits<int>::max() || length <= 0) {
        return QImage();
    }
    void* start = ::mmap(nullptr, std::size_t(length), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        qWarning("Clipwren: no memory for a %dx%d bitmap", size.width(), size.height());
        return QImage();
    }
    adviseHugePages(start, std::size_t(length));
    auto* mapping = new Mapping{start, std::size_t(length)};
    made.fetch_add(1, std::memory_order_relaxed);
    alive.fetch_add(1, std::memory_order_relaxed);
    return QImage(static_cast<uchar*>(start), size.width(), size.height(), bytesPerLine, format,
                  unmapBitmap, mapping);
}

qint64 BitmapAllocation::bitmapsMade() {
    return made.load(std::memory_order_relaxed);
}

qint64 BitmapAllocation::bitmapsAlive() {
    return alive.load(std::memory_order_relaxed);
}

void BitmapAllocation::returnLargeBlocksToTheSystem() {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer brings its own allocator, which has no such knob.
    return;
#endif
    if (mallopt(M_MMAP_THRESHOLD, mmapThreshold) != 1) {
        qWarning("Clipwren: could not set the malloc mapping threshold");
    }
}
