#pragma once

#include <QString>
#include <QtGlobal>

#include "ScreenshotFile.h"

// What the recent list costs in resident memory after several large captures
// went through the whole pipeline, against the budget: the PNG bytes still in
// memory (the clipboard's; the recent captures keep theirs on disk) with some
// slack, plus the thumbnails, and never decoded bitmaps; and against a fixed
// limit over the idle process.
namespace MemoryCheck {

inline constexpr int captures = 10;
// The most resident memory may grow by after those captures, whatever they hold.
inline constexpr qint64 growthLimitBytes = 60LL * 1024 * 1024;
inline constexpr double pngBytesFactor = 1.5;

// Measures and returns the report to print: the growth, the budget and the verdict.
// Run it before the timing benchmarks: memory the allocator keeps for reuse
// after them would otherwise hide part of the growth.
QString run(const ScreenshotFile& screenshot);

}  // namespace MemoryCheck
