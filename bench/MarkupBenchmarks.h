#pragma once

#include <QList>

#include "ScreenshotFile.h"

class BenchmarkSamples;

// The markup window on large captures: the time from the capture's PNG to the
// window shown and painted, against decoding that PNG alone, and the time of
// each frame while a pen stroke is drawn, against a frame with nothing new in
// it. Both pairs are measured in the same iterations, so both see the same load.
namespace MarkupBenchmarks {

void registerAll(const QList<ScreenshotFile>& screenshots, BenchmarkSamples& samples);
void printSummary(const QList<ScreenshotFile>& screenshots, const BenchmarkSamples& samples);

}  // namespace MarkupBenchmarks
