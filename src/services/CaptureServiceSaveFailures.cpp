// A capture whose file could not be written: said on stderr and on the
// desktop, with Save As offered for it, so it is never lost unnoticed.
#include <QPointer>
#include <QtDebug>

#include "platform/Notifications.h"
#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "services/RecentCapturesManager.h"

namespace {

const QString notSavedSummary = QStringLiteral("Screenshot not saved");
const QString saveAsActionLabel = QStringLiteral("Save As…");
const QString goneSummary = QStringLiteral("Screenshot no longer available");

}  // namespace

void CaptureService::reportSaveFailure(const CaptureResult& result,
                                       const SaveService::Failure& failure) {
    if (failure.folder.isEmpty()) {
        qWarning("Clipwren: the screenshot was not saved: %s", qPrintable(failure.reason));
    } else {
        qWarning("Clipwren: the screenshot was not saved in %s: %s", qPrintable(failure.folder),
                 qPrintable(failure.reason));
    }

    QString body = failure.folder.isEmpty()
                       ? QStringLiteral("It could not be written: %1.").arg(failure.reason)
                       : QStringLiteral("It could not be written to %1: %2.")
                             .arg(failure.folder, failure.reason);
    // A Save As may come long after the capture, when the clipboard holds
    // something else: only say what is true.
    if (outputs_.clipboardService.holds(result.image())) {
        body += QStringLiteral(" It is on the clipboard.");
    }
    // The notice may stay on screen for hours: it keeps the capture's id, not
    // its picture, which the recent list holds for as long as it lists it.
    QPointer<CaptureService> self(this);
    platform_.notifications.notify(
        {notSavedSummary, body, saveAsActionLabel, [self, id = result.id()] {
             if (!self) {
                 return;
             }
             if (const auto capture = self->findCapture(id)) {
                 self->saveCopy(*capture);
             } else {
                 self->reportCaptureGone();
             }
         }});
}

std::optional<CaptureResult> CaptureService::findCapture(const QUuid& id) const {
    // The current capture is the freshest record; the recent list catches up
    // with it through the main queue.
    if (currentResult_ && currentResult_->id() == id) {
        return currentResult_;
    }
    for (const CaptureResult& recent : outputs_.recentCapturesManager.recentCaptures()) {
        if (recent.id() == id) {
            return recent;
        }
    }
    return std::nullopt;
}

void CaptureService::reportCaptureGone() {
    qWarning("Clipwren: the screenshot is no longer among the recent captures and cannot be saved");
    platform_.notifications.notify({goneSummary,
                                    QStringLiteral("It has left the recent captures, so it can no "
                                                   "longer be saved."),
                                    QString(),
                                    {}});
}

void CaptureService::saveCopy(CaptureResult result) {
    // A copy: a capture made while the save panel is up replaces the current one.
    const std::optional<QUrl> location =
        outputs_.saveService.saveAs(result.image(), result.displayName());
    if (!location) {
        // A cancel is no failure; a write that failed is told like any other.
        if (const auto failure = outputs_.saveService.lastFailure()) {
            reportSaveFailure(result, *failure);
        }
        return;
    }
    adoptSavedFile(result.id(), *location);
}
