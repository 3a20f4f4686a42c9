#include "platform/linux/portal/FrozenAreaCaptures.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "platform/linux/portal/AreaSelectionOverlay.h"
#include "platform/linux/portal/SelectionMapping.h"

FrozenAreaCaptures::Selection FrozenAreaCaptures::overlaySelection(PanelWindowHints* hints) {
    return {[] {
                QRect layout;
                for (const QScreen* screen : QGuiApplication::screens()) {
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

std::optional<ScreenshotOutcome> FrozenAreaCaptures::start(QImage picture, QString outputPath,
                                                           CaptureTool::Completion completion) {
    const QRect layout = selection_.layout();
    if (layout.isEmpty()) {
        return ScreenshotOutcome{ScreenshotOutput::failedStatus,
                                 QStringLiteral("There is no screen to pick an area on")};
    }
    const quint64 id = ++lastId_;
    pending_.push_back({id, selection_.newSelector(), std::move(picture), layout,
                        std::move(outputPath), std::move(completion)});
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

void FrozenAreaCaptures::answered(quint64 id, std::optional<QRect> logicalRect) {
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [id](const Pending& pending) { return pending.id == id; });
    // Answered already, or ended by clear().
    if (found == pending_.end()) {
        return;
    }
    Pending pending = std::move(*found);
    pending_.erase(found);
    // Selectors answer from the event loop, never from inside their own
    // handlers, so this one may go now: before the app goes on.
    pending.selector.reset();
    const ScreenshotOutcome outcome =
        logicalRect ? take(pending, *logicalRect)
                    : ScreenshotOutcome{ScreenshotOutput::cancelledStatus, QString()};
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
    return ScreenshotOutput::writePicture(pending.outputPath, pending.picture.copy(pixels));
}
