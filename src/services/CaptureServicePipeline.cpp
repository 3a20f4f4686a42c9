// What happens to a captured picture.
#include <QCursor>
#include <QFileInfo>
#include <QPointer>
#include <QtDebug>
#include <memory>

#include "models/EncodedBytesOnDisk.h"
#include "platform/CaptureBytesStore.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/FolderBookmarks.h"
#include "platform/Notifications.h"
#include "platform/ProcessEnvironment.h"
#include "platform/Scheduler.h"
#include "platform/SystemSounds.h"
#include "platform/Workspace.h"
#include "services/CaptureFailureReport.h"
#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "services/RecentCapturesManager.h"
#include "services/SaveService.h"
#include "services/SettingsStore.h"

// Takes a captured picture to the clipboard, into the save folder unless only the clipboard is
// wanted, and then into the current result, the recent list and the user's notices. A picture with
// its thumbnail ready goes straight through; one without is offered and saved while a worker makes
// the thumbnail, and is recorded or withdrawn when that is done. Both ends set the state to idle.
// Work that finishes later, such as moving the bytes to disk or a click in a notice, finds the
// capture by its id, since a newer one may be current by then.
void CaptureService::handleCapturedImage(const CapturedImagePointer& image) {
    recordCapture(image, offerAndSave(image));
}

void CaptureService::handleCapturedImageBeforeThumbnail(const CapturedImagePointer& image) {
    // The thumbnail decode starts first so it runs while the bytes are offered
    // and saved; its answer is queued behind this function, so the saved
    // location is known by then. The session stays `capturing` until it comes.
    auto saved = std::make_shared<SavedFile>();
    // The reply shares the SavedFile through a pointer because this lambda is made before
    // offerAndSave has filled it in: a copy taken here would still be empty, and the capture would
    // be recorded without its file.
    platform_.scheduler.runInBackground(this, [this, image, saved]() -> std::function<void()> {
        QImage thumbnail = image->makeThumbnail();
        return [this, image, saved, thumbnail] {
            if (thumbnail.isNull()) {
                withdrawCapture(image, saved->location);
            } else {
                recordCapture(image->withThumbnail(thumbnail), *saved);
            }
        };
    });
    *saved = offerAndSave(image);
}

CaptureService::SavedFile CaptureService::offerAndSave(const CapturedImagePointer& image) {
    // The clipboard comes first, so the picture can be pasted even while it is saved.
    outputs_.clipboardService.copyToClipboard(image);
    // The empty SavedFile has neither a location nor a failure, so recordCapture does not report a
    // save that was never tried.
    if (settingsStore_.clipboardOnly()) {
        return {};
    }
    return saveIntoSaveFolder(image);
}

void CaptureService::recordCapture(const CapturedImagePointer& image, const SavedFile& saved) {
    std::optional<QString> displayName;
    if (saved.location) {
        // Only the last suffix is cut: “shot 10.30.png” gives “shot 10.30”.
        displayName = QFileInfo(saved.location->fileName()).completeBaseName();
    }
    const CaptureResult result(image, saved.location, displayName, platform_.clock.now());

    currentResult_ = result;
    emit currentResultChanged();
    outputs_.recentCapturesManager.add(result);
    setState(CaptureState::idle());
    // Comes after the result is current and listed, because the reply swaps the image in both
    // places by id.
    keepBytesOnDisk(result);

    if (!platform_.environment.isUnderTestHarness()) {
        showThumbnailPreview(result);
    }
    announceCapture(result);
    if (settingsStore_.captureSound()) {
        platform_.systemSounds.play(captureSoundName);
    }
    // The notice offers Save As, which looks the capture up by id; that works because the result
    // is already recorded above.
    if (saved.failure) {
        reportSaveFailure(result, *saved.failure);
    }
}

// Stays silent when notices are turned off, when a tray host is present, or when the pointer is
// over the visible preview. A capture without a file gets a notice without actions.
void CaptureService::announceCapture(const CaptureResult& result) {
    if (!settingsStore_.showNotification() || trayHostPresent_()) {
        return;
    }
    // recordCapture shows the preview before it calls this, so a card that has just come up under
    // the pointer counts too.
    if (previewWindow_ && previewWindow_->isVisible() &&
        previewWindow_->frameGeometry().contains(QCursor::pos())) {
        return;
    }
    Notifications::Notice notice{
        result.savedURL() ? result.savedURL()->fileName() : result.displayName(),
        QStringLiteral("Copied"),
        QString(),
        {}};
    if (result.savedURL()) {
        // The file as it is named when the user picks the action: it may be
        // renamed meanwhile.
        QPointer<CaptureService> self(this);
        const QUuid id = result.id();
        // Runs at each click, not when the notice is made. It gives nothing once the service is
        // gone, the capture is no longer found or its file was deleted, and the action then does
        // nothing.
        const auto savedPath = [self, id]() -> std::optional<QString> {
            const auto capture = self ? self->findCapture(id) : std::nullopt;
            if (!capture || !capture->savedURL()) {
                return std::nullopt;
            }
            return capture->savedURL()->toLocalFile();
        };
        notice.actionLabel = QStringLiteral("Open");
        notice.onAction = [self, savedPath] {
            // A path comes back only while the service exists, so self needs no check of its own
            // here.
            if (const auto path = savedPath()) {
                self->platform_.workspace.openInImageViewer(*path);
            }
        };
        notice.moreActions = {{QStringLiteral("Show in Folder"), [self, savedPath] {
                                   if (const auto path = savedPath()) {
                                       self->platform_.workspace.activateFileViewerSelecting(*path);
                                   }
                               }}};
    }
    platform_.notifications.notify(notice);
}

// Trades the encoded bytes held in memory for a copy on disk. The worker writes them and the reply
// swaps the image, so the capture keeps its bytes in memory until the write has succeeded, and for
// good if it fails.
void CaptureService::keepBytesOnDisk(const CaptureResult& result) {
    CaptureBytesStore* store = platform_.captureBytesStore;
    const CapturedImagePointer image = result.image();
    if (store == nullptr || !image || !image->holdsBytesInMemory()) {
        return;
    }
    const QUuid id = result.id();
    platform_.scheduler.runInBackground(this, [this, store, image, id]() -> std::function<void()> {
        std::shared_ptr<const EncodedBytesOnDisk> onDisk = store->keep(image->encoded());
        return [this, image, id, onDisk] {
            if (!onDisk) {
                qWarning("Clipwren: could not keep a recent capture on disk; it stays in memory");
                return;
            }
            const CapturedImagePointer lean = image->withBytesOnDisk(onDisk);
            outputs_.recentCapturesManager.replaceImage(id, lean);
            // A capture made while the bytes were being written is the current one now and must
            // not get this image.
            if (currentResult_ && currentResult_->id() == id) {
                currentResult_->setImage(lean);
            }
        };
    });
}

void CaptureService::copyAgain(const CaptureResult& capture) {
    const CapturedImagePointer& image = capture.image();
    // Bytes kept on disk are read back before the clipboard gets them. The result is null if the
    // capture has no image or the bytes cannot be read back, and both cases end in the report
    // below.
    const CapturedImagePointer inMemory =
        image && !image->holdsBytesInMemory() ? image->withBytesInMemory() : image;
    // Nothing older stays on the clipboard either way; a clipboard that
    // refuses the picture says so itself.
    outputs_.clipboardService.copyToClipboard(inMemory);
    if (!inMemory) {
        reportUnreadablePicture(capture, QStringLiteral("copied"));
    }
}

// The word in what completes the sentence: “copied” gives the title “Screenshot not copied”.
void CaptureService::reportUnreadablePicture(const CaptureResult& capture, const QString& what) {
    qWarning("Clipwren: “%s” could not be %s: its picture can no longer be read",
             qUtf8Printable(capture.displayName()), qUtf8Printable(what));
    platform_.notifications.notify(
        {QStringLiteral("Screenshot not %1").arg(what),
         QStringLiteral("The picture of “%1” can no longer be read. Its saved file, if any, is "
                        "where it was saved.")
             .arg(capture.displayName()),
         QString(),
         {}});
}

// Undoes offerAndSave when no thumbnail could be made. recordCapture has not run for this picture,
// so the current result and the recent list need no change. Without a location there is no file to
// remove.
void CaptureService::withdrawCapture(const CapturedImagePointer& image,
                                     const std::optional<QUrl>& savedURL) {
    // Its chunks were intact, so it was offered at once, but the image data
    // inside does not inflate: a picture nobody can open is no capture. The
    // file is ours alone, written a moment ago: it is removed, not trashed.
    outputs_.clipboardService.withdraw(image);
    if (savedURL) {
        platform_.fileManager.remove(savedURL->toLocalFile());
    }
    reportCaptureFailure(CaptureFailureReport::noReadablePicture());
    setState(CaptureState::idle());
}

CaptureService::SavedFile CaptureService::saveIntoSaveFolder(const CapturedImagePointer& image) {
    const QUrl folder = settingsStore_.saveFolderURL();
    const QString folderPath = folder.toLocalFile();
    // The save is tried even if access was not granted, and its own failure is then what gets
    // reported. The flag keeps the calls paired: stopAccessing runs only after a startAccessing
    // that succeeded.
    const bool accessGranted =
        !folder.isEmpty() && platform_.folderBookmarks.startAccessing(folderPath);
    SavedFile saved;
    saved.location = outputs_.saveService.save(image, std::nullopt);
    if (!saved.location) {
        saved.failure = outputs_.saveService.lastFailure();
    }
    if (accessGranted) {
        platform_.folderBookmarks.stopAccessing(folderPath);
    }
    return saved;
}
