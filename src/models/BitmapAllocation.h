#pragma once

#include <QImage>
#include <QSize>

// Memory for full-size bitmaps. Each gets its own anonymous mapping, unmapped
// when the last QImage over it goes, so a 4K bitmap goes back to the system at
// once instead of staying in a malloc arena; the mapping also takes huge-page
// advice, which saves faulting in tens of megabytes 4 KiB at a time. It keeps
// count of the bitmaps it made, so tests can see that none outlives its use.
namespace BitmapAllocation {

// An uninitialised bitmap to decode into; a null image when it cannot be made.
QImage bitmapForDecoding(QSize size, QImage::Format format);

// Bitmaps made so far, and those still alive.
qint64 bitmapsMade();
qint64 bitmapsAlive();

// Called once at start: large blocks that other code allocates with malloc
// (read files, encodings) get their own mappings and are returned when freed.
void returnLargeBlocksToTheSystem();

}  // namespace BitmapAllocation
