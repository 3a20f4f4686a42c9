/*
 * Runs area captures on a still picture of the desktop. start() either cuts out an area named in
 * the request at once, or shows a selector and keeps the capture in pending_ under a fresh id
 * until answered() looks it up. Both ways go through take(), which turns the logical area into
 * picture pixels and writes the cut-out, and then save the area when a path was given and the
 * write succeeded. An outcome returned by start() means the completion is not called; nullopt
 * means it gets the outcome later, unless clear() or the destructor drops the capture first.
 */
#include "platform/linux/portal/FrozenAreaCaptures.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>
#include <algorithm>
#include <utility>

#include "models/ScreenArea.h"
#include "platform/linux/portal/AreaSelectionOverlay.h"
#include "platform/linux/portal/SelectionMapping.h"

// Both functions look at the screens when they are called, so a screen added between two captures
// counts. `hints` is only borrowed and has to outlive the Selection and the overlays made from it.
FrozenAreaCaptures::Selection FrozenAreaCaptures::overlaySelection(PanelWindowHints* hints) {
    return {[] {
                QRect layout;
                for (const QScreen* screen : QGuiApplication::screens()) {
                    // Uniting with the null starting rectangle gives the screen's own, so without
                    // screens the layout stays empty and start() refuses. Screens of 1920x1080 at
                    // (0,0) and (1920,0) give 3840x1080 at (0,0).
                    layout |= screen->geometry();
                }
                return layout;
            },
            [hints] {
                // A managed window is full-screen on one screen only: over
                // several it stays past the window manager, where it can
                // cover them all.
                const bool oneScreen = QGuiApplication::screens().size() == 1;
                return std::make_unique<AreaSelectionOverlay>(oneScreen ? hints : nullptr);
            }};
}

FrozenAreaCaptures::FrozenAreaCaptures(Selection selection) : selection_(std::move(selection)) {}

FrozenAreaCaptures::~FrozenAreaCaptures() {
    clear();
}

QRect FrozenAreaCaptures::layout() const {
    return selection_.layout();
}

FrozenAreaCaptures::AreaRequest FrozenAreaCaptures::areaRequestFrom(const QStringList& arguments) {
    AreaRequest request;
    const auto valueAfter = [&arguments](const QString& option) {
        // Only an argument equal to the whole option counts, the first one if it is repeated. An
        // option that is missing or stands last gives an empty string.
        const qsizetype at = arguments.indexOf(option);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    request.region = ScreenArea::fromText(valueAfter(QStringLiteral("--region")));
    request.selectionPath = valueAfter(QStringLiteral("--selection-file"));
    return request;
}

std::optional<ScreenshotOutcome> FrozenAreaCaptures::start(QImage picture, QString outputPath,
                                                           CaptureTool::Completion completion,
                                                           AreaRequest request) {
    // Read once and kept with the capture, so the answer is mapped with the layout the picture was
    // shown under, even if the screens change meanwhile.
    const QRect layout = selection_.layout();
    if (layout.isEmpty()) {
        return ScreenshotOutcome{ScreenshotOutput::failedStatus,
                                 QStringLiteral("There is no screen to pick an area on")};
    }
    if (request.region) {
        // No selector and no completion: take() reads only the picture, the layout and the output
        // path.
        const Pending named{0,          nullptr, std::move(picture),   layout,
                            outputPath, {},      request.selectionPath};
        const ScreenshotOutcome outcome = take(named, *request.region);
        if (outcome.status == 0 && !request.selectionPath.isEmpty()) {
            saveSelection(*request.region, request.selectionPath);
        }
        return outcome;
    }
    // The selector is given an id rather than a pointer or an index, because elements of pending_
    // move when it grows or loses one.
    const quint64 id = ++lastId_;
    pending_.push_back({id, selection_.newSelector(), std::move(picture), layout,
                        std::move(outputPath), std::move(completion), request.selectionPath});
    // The reference holds only until pending_ changes, so it relies on select() not answering
    // before it returns.
    const Pending& pending = pending_.back();
    pending.selector->select(pending.picture, layout, [this, id](std::optional<QRect> logicalRect) {
        answered(id, logicalRect);
    });
    return std::nullopt;
}

void FrozenAreaCaptures::clear() {
    // Each selector closes as it goes, without an answer.
    pending_.clear();
}

// Both parameters are copies, so they outlast the selector that passed them, which is destroyed
// below.
void FrozenAreaCaptures::answered(quint64 id, std::optional<QRect> logicalRect) {
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [id](const Pending& pending) { return pending.id == id; });
    // Answered already, or ended by clear().
    if (found == pending_.end()) {
        return;
    }
    // Taken out of pending_ before the completion runs, so that the completion may call start() or
    // clear() without disturbing this capture.
    Pending pending = std::move(*found);
    pending_.erase(found);
    // Selectors answer from the event loop, never from inside their own
    // handlers, so this one may go now: before the app goes on.
    pending.selector.reset();
    const ScreenshotOutcome outcome =
        logicalRect ? take(pending, *logicalRect)
                    : ScreenshotOutcome{ScreenshotOutput::cancelledStatus, QString()};
    if (logicalRect && outcome.status == 0 && !pending.selectionPath.isEmpty()) {
        saveSelection(*logicalRect, pending.selectionPath);
    }
    if (pending.completion) {
        pending.completion(outcome.status, outcome.complaint);
    }
}

ScreenshotOutcome FrozenAreaCaptures::take(const Pending& pending, const QRect& logicalRect) {
    const QRect pixels =
        SelectionMapping::pictureRect(logicalRect, pending.layout, pending.picture.size());
    // An area off the screens holds nothing to take.
    if (pixels.isEmpty()) {
        return {ScreenshotOutput::cancelledStatus, QString()};
    }
    // The check for an empty area matters here: QImage::copy() given a null rectangle copies the
    // whole picture.
    return ScreenshotOutput::writePicture(pending.outputPath, pending.picture.copy(pixels));
}

// A failure is only logged: the picture is already written by now, so the capture's outcome
// stands.
void FrozenAreaCaptures::saveSelection(const QRect& logicalRect, const QString& path) {
    QFile file(path);
    const QByteArray line = ScreenArea::toText(logicalRect).toLatin1() + '\n';
    // A new file only, as the capture tool writes it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(line) != line.size()) {
        qWarning("Clipwren: the area taken was not written to %s: %s", qPrintable(path),
                 qPrintable(file.errorString()));
    }
}
