/*
 * Times the way from the capture tool's exit to a delivered capture against the least work that
 * way could do, and prints how the two compare. Registering only hands closures to the benchmark
 * library; they run later and put their figures into the shared samples, which the summary reads
 * back under the same names. A pipeline iteration starts the tool, runs one floor and only then
 * starts its own clock, so its ratio compares two neighbouring runs. The calls therefore go
 * register, run, print, with one samples object alive throughout.
 */
#include "CaptureBenchmarks.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <chrono>
#include <cstdio>

#include "BenchmarkSamples.h"
#include "CapturePipelineRig.h"
#include "services/SaveService.h"

namespace {

using Clock = std::chrono::steady_clock;

// A fixed count keeps the library from choosing its own, so a full run has ten figures under each
// name and the median is the mean of the fifth and sixth.
constexpr int iterations = 10;

QString formatLabel(ImageFormat format) {
    return format == ImageFormat::png ? QStringLiteral("png") : QStringLiteral("jpeg");
}

// Both the label in the library's output and the key into the samples, so registering and printing
// must build it from the same parts.
QString benchmarkName(const char* kind, ImageFormat format, const ScreenshotFile& screenshot) {
    return QStringLiteral("%1_%2/%3")
        .arg(QString::fromLatin1(kind), formatLabel(format), screenshot.label());
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Page faults of the whole process so far. Fresh pages for a bitmap cost a
// fault each, and on a virtual machine that is a large part of a decode: a
// loop of 3840 x 2160 decodes on the main thread reuses the last bitmap's
// pages (31.6 MiB stays under glibc's largest mmap threshold), a bitmap made
// in a worker thread's arena often does not.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Measurement {
    // Negative until a run succeeds: a failed floor returns an untouched Measurement, and callers
    // test for seconds below 0.
    double seconds = -1;
    long faults = 0;
};

// The least any capture path must do; nothing else is timed. The decoded
// bitmap is freed after the clock stops.
Measurement timeFloor(const ScreenshotFile& screenshot, ImageFormat format, const QString& target) {
    QImage decoded;
    const long faultsBefore = minorFaults();
    const Clock::time_point start = Clock::now();
    QFile input(screenshot.path);
    if (!input.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = input.readAll();
    input.close();
    // Decoded for PNG too, although the file then gets the tool's bytes unchanged, because the
    // floor counts one decode as unavoidable.
    if (!decoded.loadFromData(bytes)) {
        return {};
    }
    // Shares the data with bytes instead of copying it, so the PNG floor pays for no extra copy.
    // For JPEG, clear() lets go of this share only.
    QByteArray output = bytes;
    if (format == ImageFormat::jpg) {
        output.clear();
        QBuffer buffer(&output);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(SaveService::jpegQuality);
        if (!writer.write(decoded)) {
            return {};
        }
    }
    QFile file(target);
    // NewOnly refuses a file that is already there, so the timed write creates a new file and does
    // not overwrite an old one. It also means the target must be removed before the next run can
    // succeed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(output) != output.size()) {
        return {};
    }
    file.close();
    // Braces evaluate from left to right, so the clock is read before the faults are counted, and
    // both come before the file is removed.
    const Measurement measurement{secondsSince(start), minorFaults() - faultsBefore};
    QFile::remove(target);
    return measurement;
}

// Measures the floor by itself, apart from the runs paired with the pipeline. The summary shows it
// as "floor alone", which tells whether running beside the pipeline changes the floor.
void registerFloor(const ScreenshotFile& screenshot, ImageFormat format,
                   const QString& scratchFolder, BenchmarkSamples& samples) {
    const QString name = benchmarkName("floor", format, screenshot);
    const QString target =
        scratchFolder + QStringLiteral("/floor-%1.%2").arg(screenshot.label(), formatLabel(format));
    // The closure runs long after this function has returned, so it copies the screenshot, format
    // and path. Only samples is held by reference, and must outlive the benchmark run.
    benchmark::RegisterBenchmark(
        name.toStdString().c_str(),
        [=, &samples](benchmark::State& state) {
            timeFloor(screenshot, format, target);  // warms the caches and loads the codecs
            for (auto _ : state) {
                const Measurement floor = timeFloor(screenshot, format, target);
                if (floor.seconds < 0) {
                    // SkipWithError only marks the benchmark as failed; the break is what leaves
                    // the loop.
                    state.SkipWithError("the floor could not read, decode or write");
                    break;
                }
                // The library is told the time measured inside timeFloor, so removing the file and
                // freeing the bitmap stay out of the result.
                state.SetIterationTime(floor.seconds);
                samples.add(name, floor.seconds * 1000);
            }
        })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

// Built on the pipeline's name, so the paired floors do not mix with the samples of the floor that
// runs alone.
QString pairedFloorName(ImageFormat format, const ScreenshotFile& screenshot) {
    return benchmarkName("pipeline", format, screenshot) + QStringLiteral("/paired_floor");
}

QString faultsName(const char* kind, ImageFormat format, const ScreenshotFile& screenshot) {
    return benchmarkName("pipeline", format, screenshot) +
           QStringLiteral("/%1_faults").arg(QString::fromLatin1(kind));
}

QString ratioName(ImageFormat format, const ScreenshotFile& screenshot) {
    return benchmarkName("pipeline", format, screenshot) + QStringLiteral("/ratio");
}

// Times finishToolRun() alone. Starting the tool and writing its PNG happen before the clock
// starts, as that is the tool's work and not the pipeline's.
void registerPipeline(const ScreenshotFile& screenshot, ImageFormat format,
                      const QString& scratchFolder, BenchmarkSamples& samples) {
    const QString name = benchmarkName("pipeline", format, screenshot);
    const QString floorTarget =
        scratchFolder +
        QStringLiteral("/paired-floor-%1.%2").arg(screenshot.label(), formatLabel(format));
    benchmark::RegisterBenchmark(
        name.toStdString().c_str(),
        [=, &samples](benchmark::State& state) {
            // One rig serves all iterations, so what the untimed capture set up is still there for
            // the timed ones.
            CapturePipelineRig rig(format);
            // One untimed capture first, so the worker thread and the codecs are ready.
            if (!rig.startToolRun(screenshot.png) || !rig.finishToolRun()) {
                state.SkipWithError("the pipeline delivered no capture");
                return;
            }
            rig.removeSavedFiles();
            for (auto _ : state) {
                // Must come before the floor: launching the tool and writing the PNG would
                // otherwise lie between the floor and the pipeline run it is paired with.
                if (!rig.startToolRun(screenshot.png)) {
                    state.SkipWithError("the capture tool was never started");
                    break;
                }
                // The floor again, right before, so both see the same load on a busy machine.
                const Measurement floor = timeFloor(screenshot, format, floorTarget);
                if (floor.seconds < 0) {
                    state.SkipWithError("the floor could not read, decode or write");
                    break;
                }
                const long faultsBefore = minorFaults();
                const Clock::time_point start = Clock::now();
                if (!rig.finishToolRun()) {
                    state.SkipWithError("the pipeline delivered no capture");
                    break;
                }
                const double seconds = secondsSince(start);
                // The count covers the whole process, so pages first touched by a worker thread
                // during the capture are included.
                const long faults = minorFaults() - faultsBefore;
                state.SetIterationTime(seconds);
                samples.add(name, seconds * 1000);
                samples.add(pairedFloorName(format, screenshot), floor.seconds * 1000);
                // A pipeline of 130 ms after a floor of 100 ms gives 1.3. Load that slows both
                // runs alike cancels out here, which it would not in the plain times.
                samples.add(ratioName(format, screenshot), seconds / floor.seconds);
                samples.add(faultsName("pipeline", format, screenshot),
                            static_cast<double>(faults));
                samples.add(faultsName("floor", format, screenshot),
                            static_cast<double>(floor.faults));
                // After the clock has been read, so deleting is not timed and saved captures do
                // not pile up in the folder.
                rig.removeSavedFiles();
            }
        })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

// Runs nothing yet. The floor is registered before the pipeline for each format, and samples must
// stay alive until the benchmarks have run.
void CaptureBenchmarks::registerAll(const QList<ScreenshotFile>& screenshots,
                                    const QString& scratchFolder, BenchmarkSamples& samples) {
    for (const ScreenshotFile& screenshot : screenshots) {
        for (const ImageFormat format : ImageFormats::allCases) {
            registerFloor(screenshot, format, scratchFolder, samples);
            registerPipeline(screenshot, format, scratchFolder, samples);
        }
    }
}

void CaptureBenchmarks::printSummary(const QList<ScreenshotFile>& screenshots,
                                     const BenchmarkSamples& samples) {
    std::printf(
        "\nCapture pipeline against its floor (medians of %d iterations; each pipeline "
        "iteration is paired\nwith a floor run right before it, and the ratio is the "
        "median of the per-iteration ratios)\n",
        iterations);
    std::printf("%-10s %-5s %7s %12s %9s %12s %6s %7s  %-14s %s\n", "size", "fmt", "PNG MB",
                "pipeline ms", "floor ms", "floor alone", "ratio", "target", "result",
                "page faults pipeline/floor");
    for (const ScreenshotFile& screenshot : screenshots) {
        for (const ImageFormat format : ImageFormats::allCases) {
            const QString pipeline = benchmarkName("pipeline", format, screenshot);
            // A benchmark that was filtered out on the command line, or failed before its first
            // sample, gets no row. One that failed later is shown with the medians of the samples
            // it has.
            if (!samples.contains(pipeline)) {
                continue;
            }
            const QString alone = benchmarkName("floor", format, screenshot);
            // Not the quotient of the two medians printed beside it. Pipelines of 120, 150 and 220
            // ms on floors of 100, 100 and 200 ms have ratios 1.2, 1.5 and 1.1, so the median is
            // 1.2, while the medians alone would give 150 / 100 = 1.5.
            const double ratio = samples.median(ratioName(format, screenshot));
            // Kept as text so that a dash can stand in when only the pipeline ran, and in a local
            // so that constData() stays valid during the printf.
            const QByteArray floorAlone = samples.contains(alone)
                                              ? QByteArray::number(samples.median(alone), 'f', 1)
                                              : QByteArray("-");
            std::printf("%-10s %-5s %7.2f %12.1f %9.1f %12s %6.2f %7.1f  %-14s %.0f / %.0f\n",
                        qPrintable(screenshot.label()), qPrintable(formatLabel(format)),
                        static_cast<double>(screenshot.png.size()) / 1e6, samples.median(pipeline),
                        samples.median(pairedFloorName(format, screenshot)), floorAlone.constData(),
                        ratio, targetRatio, ratio <= targetRatio ? "within target" : "MISSED",
                        samples.median(faultsName("pipeline", format, screenshot)),
                        samples.median(faultsName("floor", format, screenshot)));
        }
    }
    std::printf(
        "Page faults: median minor faults per iteration, one per fresh 4 KiB page. A "
        "decoded bitmap on fresh\npages costs one fault per page; where only the "
        "pipeline faults, that is most of its extra time.\n");
    std::fflush(stdout);
}
