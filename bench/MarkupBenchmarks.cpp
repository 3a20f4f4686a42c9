/*
 * Opens real markup windows on large screenshots and times two things: getting from PNG bytes to a
 * painted window, and painting a frame while a pen stroke is being drawn. Each is paired with a
 * cheaper reference taken in the same iteration, a bare decode for opening and an unchanged frame
 * for the stroke, and the ratio is stored beside the times. Mouse events are sent straight to the
 * canvas and frames are rendered into an image, so no real pointer is involved. The registered
 * lambdas keep a reference to the samples, which must therefore live until the benchmarks have
 * run; the summary reads them afterwards.
 */
#include "MarkupBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <cmath>
#include <cstdio>

#include "BenchmarkSamples.h"
#include "models/CapturedImage.h"
#include "models/markup/MarkupStyle.h"
#include "views/markup/MarkupCanvas.h"
#include "views/markup/MarkupWindow.h"

namespace {

constexpr int iterations = 8;
// Pointer moves in one measured stroke, each followed by its frame.
constexpr int strokeMoves = 120;
// Frames with nothing new, averaged for the floor.
constexpr int idleFrames = 20;

QString sampleName(const char* what, const ScreenshotFile& screenshot) {
    return QStringLiteral("markup/%1/%2").arg(screenshot.label(), QString::fromLatin1(what));
}

double millisecondsOf(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

MarkupWindow::Actions benchmarkActions() {
    MarkupWindow::Actions actions;
    actions.copy = [](const QImage&) {};
    actions.save = [](const QImage&) { return true; };
    actions.saveAs = [](const QImage&) { return true; };
    actions.askBeforeClosing = [] { return MarkupWindow::CloseAnswer::discard; };
    actions.loadStyle = [](MarkupTool) { return MarkupStyle::defaultStyle(); };
    actions.storeStyle = [](MarkupTool, const MarkupStyle&) {};
    return actions;
}

// As the app opens a capture: decode its PNG, then show the window painted.
MarkupWindow* openWindow(const QByteArray& png) {
    const CapturedImagePointer capture =
        CapturedImage::fromEncoded(png, CapturedImage::Thumbnail::later);
    // A PNG that cannot be read yields a null picture, and the window is still built from it. The
    // caller owns the returned window and has to delete it.
    QImage picture = capture ? capture->decode() : QImage();
    auto* window =
        new MarkupWindow(std::move(picture), QStringLiteral("Benchmark"), benchmarkActions());
    window->showOn(QGuiApplication::primaryScreen());
    // Its first frame, painted as the screen would get it.
    benchmark::DoNotOptimize(window->grab().cacheKey());
    return window;
}

void sendMouse(QWidget* canvas, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    // Delivered directly and handled before sendEvent returns, so the time of the handler falls
    // inside the caller's timer, and the event can live on the stack.
    QApplication::sendEvent(canvas, &event);
}

void registerOpening(const ScreenshotFile& screenshot, BenchmarkSamples& samples) {
    const QString name = sampleName("open", screenshot);
    benchmark::RegisterBenchmark(
        name.toStdString().c_str(),
        [screenshot, &samples](benchmark::State& state) {
            // One open and close that is not recorded, so that work done just once per process is
            // not charged to the first iteration.
            delete openWindow(screenshot.png);
            for (auto _ : state) {
                QElapsedTimer decode;
                decode.start();
                const QImage decoded =
                    CapturedImage::fromEncoded(screenshot.png, CapturedImage::Thumbnail::later)
                        ->decode();
                const double decodeMs = millisecondsOf(decode);
                benchmark::DoNotOptimize(decoded.constBits());

                QElapsedTimer open;
                open.start();
                MarkupWindow* window = openWindow(screenshot.png);
                const double openMs = millisecondsOf(open);
                delete window;

                // Deleting the window is left out, as openMs was read before it. The opening
                // contains a decode of its own, so the ratio tells what the window adds: 40 ms to
                // decode and 60 ms to open give 1.5, half a decode on top.
                state.SetIterationTime(openMs / 1000);
                samples.add(sampleName("decode_ms", screenshot), decodeMs);
                samples.add(sampleName("open_ms", screenshot), openMs);
                samples.add(sampleName("open_ratio", screenshot), openMs / decodeMs);
            }
        })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

void registerStroke(const ScreenshotFile& screenshot, BenchmarkSamples& samples) {
    const QString name = sampleName("stroke", screenshot);
    benchmark::RegisterBenchmark(
        name.toStdString().c_str(),
        [screenshot, &samples](benchmark::State& state) {
            MarkupWindow* window = openWindow(screenshot.png);
            window->setTool(MarkupTool::pen);
            auto* canvas = window->findChild<MarkupCanvas*>();
            if (canvas == nullptr) {
                state.SkipWithError("the window has no canvas");
                delete window;
                return;
            }
            // The 20-pixel inset keeps the whole stroke away from the canvas's edges.
            const QRectF area = QRectF(canvas->rect()).adjusted(20, 20, -20, -20);
            // Every frame is painted into this, as the screen would get it.
            QImage frame(canvas->size() * canvas->devicePixelRatioF(),
                         QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(canvas->devicePixelRatioF());
            const auto paintFrame = [&] { canvas->render(&frame); };
            for (auto _ : state) {
                // A frame with nothing new in it: the floor a stroke's frame stands on.
                QElapsedTimer idle;
                // Measured anew in each iteration and before its stroke. One window serves all
                // iterations, so whatever earlier strokes left in it weighs on this floor as well
                // as on the stroke's frames.
                idle.start();
                for (int repeat = 0; repeat < idleFrames; ++repeat) {
                    paintFrame();
                }
                const double idleMs = millisecondsOf(idle) / idleFrames;

                QElapsedTimer stroke;
                stroke.start();
                sendMouse(canvas, QEvent::MouseButtonPress, area.topLeft(), Qt::LeftButton);
                for (int move = 1; move <= strokeMoves; ++move) {
                    const qreal along = qreal(move) / strokeMoves;
                    // The pen crosses from left to right in equal steps while its height swings
                    // between 0.1 and 0.9 of the area, not quite two full waves. At move 60 along
                    // is 0.5, sin(6) is about -0.28, and the point lies about 0.39 of the way
                    // down.
                    const QPointF at(
                        area.left() + area.width() * along,
                        area.top() + area.height() * (0.5 + 0.4 * std::sin(along * 12)));
                    sendMouse(canvas, QEvent::MouseMove, at, Qt::LeftButton);
                    paintFrame();
                }
                sendMouse(canvas, QEvent::MouseButtonRelease, area.bottomRight(), Qt::NoButton);
                // The press and the release are inside the timer but are not counted as frames:
                // their cost is spread over the 120 moves. A frame here means handling one move
                // and painting the canvas after it.
                const double frameMs = millisecondsOf(stroke) / strokeMoves;

                state.SetIterationTime(frameMs / 1000);
                samples.add(sampleName("idle_frame_ms", screenshot), idleMs);
                samples.add(sampleName("stroke_frame_ms", screenshot), frameMs);
                samples.add(sampleName("stroke_ratio", screenshot), frameMs / idleMs);
            }
            delete window;
        })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

void MarkupBenchmarks::registerAll(const QList<ScreenshotFile>& screenshots,
                                   BenchmarkSamples& samples) {
    for (const ScreenshotFile& screenshot : screenshots) {
        registerOpening(screenshot, samples);
        registerStroke(screenshot, samples);
    }
}

void MarkupBenchmarks::printSummary(const QList<ScreenshotFile>& screenshots,
                                    const BenchmarkSamples& samples) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("\nMarkup window (medians of %d iterations, offscreen on a %dx%d screen)\n",
                iterations, screen.width(), screen.height());
    for (const ScreenshotFile& screenshot : screenshots) {
        // A screenshot with no open_ratio sample, for instance because a filter left its benchmark
        // out, gets no lines.
        if (!samples.contains(sampleName("open_ratio", screenshot))) {
            continue;
        }
        std::printf("  %-9s open %7.1f ms = %5.2f x decoding its PNG (%6.1f ms)\n",
                    qPrintable(screenshot.label()),
                    samples.median(sampleName("open_ms", screenshot)),
                    samples.median(sampleName("open_ratio", screenshot)),
                    samples.median(sampleName("decode_ms", screenshot)));
        std::printf("  %-9s pen stroke frame %6.2f ms = %5.2f x an idle frame (%5.2f ms)\n",
                    qPrintable(screenshot.label()),
                    samples.median(sampleName("stroke_frame_ms", screenshot)),
                    samples.median(sampleName("stroke_ratio", screenshot)),
                    samples.median(sampleName("idle_frame_ms", screenshot)));
    }
    std::fflush(stdout);
}
