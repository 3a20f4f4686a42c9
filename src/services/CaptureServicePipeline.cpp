// What happens to a captured picture.
#include <QFileInfo>

#include "platform/Clock.h"
#include "platform/FolderBookmarks.h"
#include "platform/ProcessEnvironment.h"
#include "platform/SystemSounds.h"
#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "services/RecentCapturesManager.h"
#include "services/SaveService.h"
#include "services/SettingsStore.h"

namespace {

const QString captureSoundName = QStringLiteral("Tink");

}  // namespace

void CaptureService::handleCapturedImage(const CapturedImagePointer& image, const QImage& decoded) {
    // The clipboard comes first, so the picture can be pasted even while it is saved.
    outputs_.clipboardService.copyToClipboard(image);

    std::optional<QUrl> savedURL;
    if (!settingsStore_.clipboardOnly()) {
        savedURL = saveIntoSaveFolder(image, decoded);
    }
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

std::optional<QUrl> CaptureService::saveIntoSaveFolder(const CapturedImagePointer& image,
                                                       const QImage& decoded) {
    const QUrl folder = settingsStore_.saveFolderURL();
    if (folder.isEmpty()) {
        return outputs_.saveService.save(image, std::nullopt, decoded);
    }
    const QString folderPath = folder.toLocalFile();
    const bool accessGranted = platform_.folderBookmarks.startAccessing(folderPath);
    std::optional<QUrl> savedURL = outputs_.saveService.save(image, std::nullopt, decoded);
    if (accessGranted) {
        platform_.folderBookmarks.stopAccessing(folderPath);
    }
    return savedURL;
}
