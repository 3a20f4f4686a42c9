/*
 * Runs a series of captures through the pipeline rig and judges how much resident memory they
 * leave behind. Resident and heap readings are taken before and after the series; only then are
 * the clipboard and the recent list walked to work out what that growth may be. The report gives
 * the figures and the verdict, or a single line if a capture failed. The order matters: the
 * clipboard is emptied before the first reading, and the last one precedes any request for image
 * bytes, which could itself allocate.
 */
#include "MemoryCheck.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>

#include "CapturePipelineRig.h"
#include "ResidentMemory.h"

namespace {

// Counts in units of 1024 x 1024 bytes and pads to eight characters so the report's columns line
// up: 22020096 bytes become "21.0" after four spaces.
QString megabytes(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1)
        .rightJustified(8);
}

}  // namespace

QString MemoryCheck::run(const ScreenshotFile& screenshot) {
    // Whatever is on the clipboard would be freed by the first capture and
    // hide part of the growth.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    CapturePipelineRig rig(ImageFormat::png);
    const qint64 before = ResidentMemory::settledBytes();
    const qint64 heapBefore = ResidentMemory::allocatedBytes();

    for (int capture = 0; capture < captures; ++capture) {
        // The wait for the disk belongs to every round: bytes not yet written would still be in
        // memory and count as growth. The first step that fails ends the check, with the capture
        // numbered from one.
        if (!rig.startToolRun(screenshot.png) || !rig.finishToolRun() ||
            !rig.waitUntilRecentBytesAreOnDisk()) {
            return QStringLiteral("\nMemory: capture %1 of %2 was not delivered\n")
                .arg(capture + 1)
                .arg(captures);
        }
        rig.removeSavedFiles();
    }
    const qint64 after = ResidentMemory::settledBytes();
    const qint64 heapAfter = ResidentMemory::allocatedBytes();

    const QList<CaptureResult>& recent = rig.recentCaptures().recentCaptures();
    QSet<const CapturedImage*> images;
    // The clipboard's bytes, and any a recent capture still holds.
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    qint64 pngBytes = offered != nullptr ? offered->data(QStringLiteral("image/png")).size() : 0;
    qint64 thumbnailBytes = 0;
    for (const CaptureResult& result : recent) {
        images.insert(result.image().get());
        if (result.image()->holdsBytesInMemory()) {
            pngBytes += result.image()->encoded().size();
        }
        thumbnailBytes += result.image()->thumbnail().sizeInBytes();
    }
    const qint64 growth = after - before;
    // With 12 MB of PNG bytes and 3 MB of thumbnails the budget is 1.5 x 12 + 3 = 21 MB, so a
    // growth of 25 MB fails although it is below the fixed limit.
    const auto budget =
        static_cast<qint64>(pngBytesFactor * static_cast<double>(pngBytes)) + thumbnailBytes;
    // Four bytes a pixel: ten captures of 3840x2160 would take 316.4 MB if kept decoded. Printed
    // for scale, with no part in the verdict.
    const qint64 decodedBitmaps =
        qint64(captures) * screenshot.size.width() * screenshot.size.height() * 4;
    // Entries sharing one image would make the list look cheaper than it is, so the images must
    // all be distinct too.
    const bool within =
        growth <= budget && growth <= growthLimitBytes && images.size() == recent.size();

    QString report;
    const auto line = [&report](const QString& text) { report += text + QLatin1Char('\n'); };
    line(QStringLiteral("\nMemory after %1 captures of %2 through the pipeline (%3 in the recent "
                        "list, %4 distinct images)")
             .arg(captures)
             .arg(screenshot.label())
             .arg(recent.size())
             .arg(images.size()));
    line(QStringLiteral("  resident before        %1 MB").arg(megabytes(before)));
    line(QStringLiteral("  resident after         %1 MB").arg(megabytes(after)));
    line(QStringLiteral("  resident growth        %1 MB").arg(megabytes(growth)));
    line(QStringLiteral("  budget                 %1 MB  (%2 x %3 MB of PNG bytes in memory + "
                        "%4 MB of thumbnails)")
             .arg(megabytes(budget))
             .arg(pngBytesFactor)
             .arg(megabytes(pngBytes).trimmed(), megabytes(thumbnailBytes).trimmed()));
    line(QStringLiteral("  limit over idle        %1 MB").arg(megabytes(growthLimitBytes)));
    line(QStringLiteral("  allocated heap growth  %1 MB  (cross-check: what malloc handed out)")
             .arg(megabytes(heapAfter - heapBefore)));
    line(QStringLiteral("  %1 decoded bitmaps     %2 MB  (for comparison)")
             .arg(captures)
             .arg(megabytes(decodedBitmaps)));
    line(QStringLiteral("  result                 %1")
             .arg(within ? QStringLiteral("within budget") : QStringLiteral("OVER BUDGET")));
    return report;
}
