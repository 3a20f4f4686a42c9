// The benchmark program: makes the fixture screenshots, runs every benchmark
// in one run, then prints the summary, the memory check and the desktop
// capture of the real binary. It runs in a private HOME on the offscreen
// platform, and the real binary on a private virtual desktop, so it never
// touches the user's Desktop, settings or clipboard.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "BenchmarkSamples.h"
#include "CaptureBenchmarks.h"
#include "DesktopCaptureBenchmark.h"
#include "EncoderBenchmarks.h"
#include "MarkupBenchmarks.h"
#include "MemoryCheck.h"
#include "ScreenshotFixture.h"
#include "models/BitmapAllocation.h"
#include "support/IsolatedHome.h"

namespace {

constexpr quint32 fixtureSeed = 20250303;

std::optional<ScreenshotFile> makeScreenshot(QSize size, const QString& folder) {
    QElapsedTimer timer;
    timer.start();
    ScreenshotFile screenshot{size, QString(), {}};
    screenshot.png = ScreenshotFixture::encodePng(ScreenshotFixture::render(size, fixtureSeed));
    screenshot.path = folder + QStringLiteral("/screenshot-%1.png").arg(screenshot.label());
    QFile file(screenshot.path);
    if (screenshot.png.isEmpty() || !file.open(QIODevice::WriteOnly) ||
        file.write(screenshot.png) != screenshot.png.size()) {
        return std::nullopt;
    }
    std::printf("Fixture %s: PNG of %lld bytes (%.2f MB), made in %lld ms\n",
                qPrintable(screenshot.label()), static_cast<long long>(screenshot.png.size()),
                screenshot.png.size() / 1e6, static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
    return screenshot;
}

}  // namespace

int main(int argc, char** argv) {
    // As the app does at start, so memory is measured the way it would have it.
    BitmapAllocation::returnLargeBlocksToTheSystem();
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "No temporary folder for the benchmark's HOME\n");
        return 2;
    }
    isolateHome(root.path());
    // The offscreen platform has its own clipboard; a real display's is the user's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);

    const QString fixtures = root.filePath(QStringLiteral("fixtures"));
    const QString scratch = root.filePath(QStringLiteral("scratch"));
    QDir().mkpath(fixtures);
    QDir().mkpath(scratch);
    QList<ScreenshotFile> screenshots;
    for (const QSize size : {QSize(3840, 2160), QSize(5120, 2880), QSize(7680, 4320)}) {
        const auto screenshot = makeScreenshot(size, fixtures);
        if (!screenshot) {
            std::fprintf(stderr, "Could not make the %dx%d fixture\n", size.width(), size.height());
            return 2;
        }
        screenshots.append(*screenshot);
    }

    // Memory first, in a process that has not captured yet; its report comes last.
    const QString memoryReport = MemoryCheck::run(screenshots.constFirst());

    BenchmarkSamples samples;
    // The capture benchmarks take the 4K and 5K screenshots; markup also the 8K one.
    const QList<ScreenshotFile> captured = screenshots.mid(0, 2);
    CaptureBenchmarks::registerAll(captured, scratch, samples);
    EncoderBenchmarks::registerAll(screenshots.constFirst(), samples);
    MarkupBenchmarks::registerAll({screenshots.constFirst(), screenshots.constLast()}, samples);
    benchmark::RunSpecifiedBenchmarks();
    CaptureBenchmarks::printSummary(captured, samples);
    EncoderBenchmarks::printSummary(screenshots.constFirst(), samples);
    MarkupBenchmarks::printSummary({screenshots.constFirst(), screenshots.constLast()}, samples);
    std::printf("%s", qPrintable(memoryReport));
    std::fflush(stdout);
    // Last: the real binary on a virtual 4K desktop, skipped when one cannot be had.
    std::printf("%s", qPrintable(DesktopCaptureBenchmark::run(screenshots.constFirst())));
    benchmark::Shutdown();
    return 0;
}
