// What happens to a captured picture.
#include <QFileInfo>
#include <QtDebug>
#include <memory>

#include "platform/Clock.h"
#include "platform/FolderBookmarks.h"
#include "platform/ProcessEnvironment.h"
#include "platform/Scheduler.h"
#include "platform/SystemSounds.h"
#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "services/RecentCapturesManager.h"
#include "services/SaveService.h"
#include "services/SettingsStore.h"

namespace {

const QString captureSoundName = QStringLiteral("Tink");

}  // namespace

void CaptureService::handleCapturedImage(const CapturedImagePointer& image) {
    recordCapture(image, offerAndSave(image));
}

void CaptureService::handleCapturedImageBeforeThumbnail(const CapturedImagePointer& image) {
    // The thumbnail decode starts first so it runs while the bytes are offered
    // and saved; its answer is queued behind this function, so the saved
    // location is known by then. The session stays `capturing` until it comes.
    auto savedURL = std::make_shared<std::optional<QUrl>>();
    platform_.scheduler.runInBackground(this, [this, image, savedURL]() -> std::function<void()> {
        QImage thumbnail = image->makeThumbnail();
        return [this, image, savedURL, thumbnail] {
            if (thumbnail.isNull()) {
                withdrawCapture(image, *savedURL);
            } else {
                recordCapture(image->withThumbnail(thumbnail), *savedURL);
            }
        };
    });
    *savedURL = offerAndSave(image);
}

std::optional<QUrl> CaptureService::offerAndSave(const CapturedImagePointer& image) {
    // The clipboard comes first, so the picture can be pasted even while it is saved.
    outputs_.clipboardService.copyToClipboard(image);
    if (settingsStore_.clipboardOnly()) {
        return std::nullopt;
    }
    return saveIntoSaveFolder(image);
}

void CaptureService::recordCapture(const CapturedImagePointer& image,
                                   const std::optional<QUrl>& savedURL) {
    std::optional<QString> displayName;
    if (savedURL) {
        displayName = QFileInfo(savedURL->fileName()).completeBaseName();
    }
    const CaptureResult result(image, savedURL, displayName, platform_.clock.now());

    currentResult_ = result;
    emit currentResultChanged();
    outputs_.recentCapturesManager.add(result);
    setState(CaptureState::idle());

    if (!platform_.environment.isUnderTestHarness()) {
        showThumbnailPreview(result);
    }
    if (settingsStore_.captureSound()) {
        platform_.systemSounds.play(captureSoundName);
    }
}

void CaptureService::withdrawCapture(const CapturedImagePointer& image,
                                     const std::optional<QUrl>& savedURL) {
    // Its chunks were intact, so it was offered at once, but the image data
    // inside does not inflate: a picture nobody can open is no capture.
    qWarning("Clipwren: the captured picture does not decode; its outputs are taken back");
    outputs_.clipboardService.withdraw(image);
    if (savedURL) {
        outputs_.saveService.deleteFile(*savedURL);
    }
    setState(CaptureState::idle());
}

std::optional<QUrl> CaptureService::saveIntoSaveFolder(const CapturedImagePointer& image) {
    const QUrl folder = settingsStore_.saveFolderURL();
    if (folder.isEmpty()) {
        return outputs_.saveService.save(image, std::nullopt);
    }
    const QString folderPath = folder.toLocalFile();
    const bool accessGranted = platform_.folderBookmarks.startAccessing(folderPath);
    std::optional<QUrl> savedURL = outputs_.saveService.save(image, std::nullopt);
    if (accessGranted) {
        platform_.folderBookmarks.stopAccessing(folderPath);
    }
    return savedURL;
}
