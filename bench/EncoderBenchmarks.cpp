/*
 * Times two ways of turning the same screenshot pixels into PNG bytes and prints how they compare.
 * Registration decodes the fixture's PNG once into 32-bit pixels, and each iteration then runs
 * conversion plus encoding through both encoders, one straight after the other. The results reach
 * the summary through the shared samples, under keys both sides build with the same helper. So
 * registration comes first, then the benchmark run, then the summary, and the samples object must
 * outlive the run because the registered lambda holds a reference to it.
 */
#include "EncoderBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <memory>

#include "BenchmarkSamples.h"
#include "platform/linux/capturetool/ParallelPngWriter.h"
#include "platform/linux/capturetool/PngEncoder.h"
#include "platform/linux/capturetool/RowHalves.h"
#include "platform/linux/capturetool/ZPixmapConverter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int iterations = 10;

// For a 3840x2160 screenshot and "ratio" the key is encoder/3840x2160/ratio. A key spelled one way
// when adding and another when printing would part the summary from its numbers.
QString sampleName(const char* what, const ScreenshotFile& screenshot) {
    return QStringLiteral("encoder/%1/%2").arg(screenshot.label(), QString::fromLatin1(what));
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The server's pixels as the grabber sees them: 32 bits, blue first in memory.
struct ServerPixels {
    int width = 0;
    int height = 0;
    QImage bgrx;
};

// BGRX to RGB on both cores, as the grabber converts a capture.
RgbImage converted(const ServerPixels& server, const ZPixmapConverter& converter) {
    RgbImage image{server.width, server.height,
                   ByteBuffer(std::size_t(server.width) * server.height * 3)};
    // Input rows are found by QImage's own stride and output rows by the RGB image's row size.
    // Each call writes from firstRow up to but not including endRow, so two halves share no output
    // byte.
    const std::size_t stride = std::size_t(server.bgrx.bytesPerLine());
    RowHalves::run(server.height, [&](int firstRow, int endRow) {
        converter.convert(server.bgrx.constBits() + stride * firstRow, server.width,
                          endRow - firstRow, image.pixels.data() + image.rowBytes() * firstRow);
    });
    return image;
}

struct Timed {
    double milliseconds = 0;
    std::size_t bytes = 0;
};

template <typename Encode>
Timed timeEncoding(const ServerPixels& server, const ZPixmapConverter& converter,
                   const Encode& encode) {
    const Clock::time_point start = Clock::now();
    const RgbImage image = converted(server, converter);
    const std::size_t bytes = encode(image);
    // The clock covers conversion and encoding but stops before the RGB image is freed, because
    // locals are destroyed after the return value is built.
    return {millisecondsSince(start), bytes};
}

}  // namespace

void EncoderBenchmarks::registerAll(const ScreenshotFile& screenshot, BenchmarkSamples& samples) {
    QImage decoded;
    if (!decoded.loadFromData(screenshot.png)) {
        return;
    }
    // Shared because the registered lambda runs after this function has returned: the lambda and
    // its copies then hold one set of pixels. Format_RGB32 puts blue first in memory on a
    // little-endian machine, as ServerPixels expects.
    auto server = std::make_shared<ServerPixels>(ServerPixels{
        decoded.width(), decoded.height(), decoded.convertToFormat(QImage::Format_RGB32)});
    const QString name = sampleName("pair", screenshot);
    benchmark::RegisterBenchmark(
        name.toStdString().c_str(),
        [server, screenshot, &samples](benchmark::State& state) {
            const ZPixmapConverter converter{ZPixmapFormat{}};
            const auto old = [](const RgbImage& image) {
                return PngEncoder().encode(image).size();
            };
            const auto writer = [](const RgbImage& image) {
                std::size_t bytes = 0;
                ParallelPngWriter().write(image, [&bytes](const std::uint8_t*, std::size_t size) {
                    bytes += size;
                    return true;
                });
                return bytes;
            };
            // Once each untimed, so the first timed run finds warm caches.
            timeEncoding(*server, converter, old);
            timeEncoding(*server, converter, writer);
            for (auto _ : state) {
                const Timed before = timeEncoding(*server, converter, old);
                const Timed after = timeEncoding(*server, converter, writer);
                // Manual time is in seconds, so 45 ms is reported as 0.045. The library's own
                // table shows the second encoder alone; the first one's time is kept in the
                // samples.
                state.SetIterationTime(after.milliseconds / 1000);
                samples.add(sampleName("libdeflate_ms", screenshot), before.milliseconds);
                samples.add(sampleName("isal_ms", screenshot), after.milliseconds);
                samples.add(sampleName("ratio", screenshot),
                            after.milliseconds / before.milliseconds);
                samples.add(sampleName("libdeflate_bytes", screenshot), double(before.bytes));
                samples.add(sampleName("isal_bytes", screenshot), double(after.bytes));
            }
        })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

void EncoderBenchmarks::printSummary(const ScreenshotFile& screenshot,
                                     const BenchmarkSamples& samples) {
    if (!samples.contains(sampleName("ratio", screenshot))) {
        return;
    }
    std::printf(
        "\nCapture tool encoder, %s screenshot, BGRX to PNG bytes (medians of %d paired "
        "iterations)\n",
        qPrintable(screenshot.label()), iterations);
    std::printf("  libdeflate level 1, one thread (before) %7.1f ms  %6.2f MB\n",
                samples.median(sampleName("libdeflate_ms", screenshot)),
                samples.median(sampleName("libdeflate_bytes", screenshot)) / 1e6);
    std::printf("  ISA-L level 1, pieces on two threads    %7.1f ms  %6.2f MB\n",
                samples.median(sampleName("isal_ms", screenshot)),
                samples.median(sampleName("isal_bytes", screenshot)) / 1e6);
    // The median of the paired ratios, not the ratio of the two medians above: times of 10, 20 and
    // 30 against 5, 16 and 9 give 0.5, 0.8 and 0.3, so 0.5, where the medians 9 and 20 would give
    // 0.45.
    std::printf("  time ratio, new / before                %7.2f\n",
                samples.median(sampleName("ratio", screenshot)));
    std::fflush(stdout);
}
