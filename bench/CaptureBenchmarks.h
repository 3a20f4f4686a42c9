#pragma once

#include <QList>

#include "ScreenshotFile.h"

class BenchmarkSamples;

// The capture pipeline against its floor, for each screenshot and image
// format: the floor does only what cannot be avoided (read the tool's bytes,
// decode them once, encode if the format needs it, write one file); the
// pipeline is the program's path from the tool's exit to a delivered capture.
namespace CaptureBenchmarks {

// The pipeline may take at most this many times its floor.
inline constexpr double targetRatio = 1.3;

void registerAll(const QList<ScreenshotFile>& screenshots, const QString& scratchFolder,
                 BenchmarkSamples& samples);
// One line per screenshot and format: pipeline, floor, their ratio and the target.
void printSummary(const QList<ScreenshotFile>& screenshots, const BenchmarkSamples& samples);

}  // namespace CaptureBenchmarks
