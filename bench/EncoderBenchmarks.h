#pragma once

#include "ScreenshotFile.h"

class BenchmarkSamples;

// The capture tool's PNG encoding of a screenshot, from the X server's pixels
// (BGRX, as MIT-SHM hands them over) to the PNG's bytes: the two-core ISA-L
// writer against the one-thread libdeflate encoder it replaced, timed in the
// same iterations so both see the same load.
namespace EncoderBenchmarks {

void registerAll(const ScreenshotFile& screenshot, BenchmarkSamples& samples);
// One line per encoder: time, PNG size, and the writer's time as a share of the old one.
void printSummary(const ScreenshotFile& screenshot, const BenchmarkSamples& samples);

}  // namespace EncoderBenchmarks
