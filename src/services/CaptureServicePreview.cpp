// The preview after a capture: its panel, and the file actions its card offers.
#include <QFileInfo>

#include "app/FloatingPanel.h"
#include "platform/FileManager.h"
#include "platform/Screens.h"
#include "services/CaptureService.h"
#include "services/RecentCapturesManager.h"
#include "services/SaveService.h"
#include "views/capture/CapturePreviewGlassView.h"

namespace {

const QString previewTitle = QStringLiteral("Clipwren Preview");

QString nameWithoutExtension(const QUrl& location) {
    return QFileInfo(location.fileName()).completeBaseName();
}

}  // namespace

void CaptureService::keepViewerCopy(const QUuid& id, const QString& path) {
    viewerCopies_.insert(id, path);
}

void CaptureService::removeViewerCopiesOfGoneCaptures() {
    QSet<QUuid> listed;
    for (const CaptureResult& recent : outputs_.recentCapturesManager.recentCaptures()) {
        listed.insert(recent.id());
    }
    if (currentResult_) {
        listed.insert(currentResult_->id());
    }
    QSet<QString> stillShown;
    for (auto copy = viewerCopies_.cbegin(); copy != viewerCopies_.cend(); ++copy) {
        if (listed.contains(copy.key())) {
            stillShown.insert(copy.value());
        }
    }
    for (auto copy = viewerCopies_.begin(); copy != viewerCopies_.end();) {
        if (listed.contains(copy.key())) {
            ++copy;
            continue;
        }
        // Two captures of the same second share a name: the newer one's copy stays.
        if (!stillShown.contains(copy.value())) {
            platform_.fileManager.remove(copy.value());
        }
        copy = viewerCopies_.erase(copy);
    }
}

QRect CaptureService::clampedPreviewFrame(QSize size, const ScreenGeometry& screen) {
    const QRect bounds = screen.visibleFrame.adjusted(previewEdgeMargin, previewEdgeMargin,
                                                      -previewEdgeMargin, -previewEdgeMargin);
    const int width = std::max(0, std::min(bounds.width(), size.width()));
    const int height = std::max(0, std::min(bounds.height(), size.height()));
    // QRect's right() and bottom() are the last pixel inside: the edges lie one beyond.
    const int boundsRight = bounds.left() + bounds.width();
    const int boundsBottom = bounds.top() + bounds.height();
    int x = std::max(boundsRight - width, bounds.left());
    x = std::min(x, boundsRight - width);
    int y = std::max(boundsBottom - height, bounds.top());
    y = std::min(y, boundsBottom - height);
    return {x, y, width, height};
}

std::optional<ScreenGeometry> CaptureService::previewScreen() const {
    const QPoint pointer = platform_.screens.pointerLocation();
    for (const ScreenGeometry& screen : platform_.screens.screens()) {
        if (screen.frame.contains(pointer)) {
            return screen;
        }
    }
    return platform_.screens.mainScreen();
}

void CaptureService::showThumbnailPreview(const CaptureResult& result) {
    const auto screen = previewScreen();
    if (!screen) {
        return;
    }
    // A work area smaller than the margins has no room for any card.
    const QRect frame = clampedPreviewFrame(previewSize, *screen);
    if (frame.isEmpty()) {
        return;
    }
    // Taking the old card down cancels its auto-dismiss, so it can never close
    // the new one.
    dismissPreview();

    auto* panel = new FloatingPanel(frame, FloatingPanel::Style::nonActivating,
                                    platform_.panelWindowHints, previewTitle);
    panel->setLevel(FloatingPanel::statusLevel);
    // A card that comes by itself after a capture and goes away again, like
    // a notification; window managers keep such windows above and unfocused.
    panel->setWindowType(PanelWindowHints::WindowType::notification);

    QPointer<CaptureService> self(this);
    auto onDismiss = [self] {
        if (self) {
            self->dismissPreview();
        }
    };
    panel->setContentView(new CapturePreviewGlassView(
        *this, result, onDismiss,
        CapturePreviewGlassView::Facilities{platform_.scheduler, platform_.dialogs,
                                            platform_.workspace, platform_.temporaryDirectory,
                                            platform_.fileManager},
        panel->translucent()));
    panel->setGeometry(frame);
    panel->makeKeyAndOrderFront();
    previewWindow_ = panel;
}

void CaptureService::dismissPreview() {
    FloatingPanel* panel = previewWindow_;
    if (!panel) {
        return;
    }
    previewWindow_ = nullptr;
    // The card asks for this from its own button handlers and timers.
    panel->takeDown();
}

void CaptureService::saveAs() {
    if (!currentResult_) {
        return;
    }
    saveCopy(*currentResult_);
}

void CaptureService::rename(const QString& newName) {
    if (!currentResult_ || !currentResult_->savedURL()) {
        return;
    }
    const QUuid id = currentResult_->id();
    const std::optional<QUrl> location =
        outputs_.saveService.rename(*currentResult_->savedURL(), newName);
    if (!location) {
        return;
    }
    adoptSavedFile(id, *location);
}

void CaptureService::deleteFile() {
    if (!currentResult_ || !currentResult_->savedURL()) {
        return;
    }
    if (!outputs_.saveService.deleteFile(*currentResult_->savedURL())) {
        return;
    }
    currentResult_->setSavedURL(std::nullopt);
    emit currentResultChanged();
    outputs_.recentCapturesManager.updateSavedURL(currentResult_->id(), std::nullopt);
}

void CaptureService::adoptSavedFile(const QUuid& id, const QUrl& location) {
    const QString name = nameWithoutExtension(location);
    // The save panel is modal, but the shortcut still works while it is up: a
    // capture made meanwhile is the current one now and keeps its own file.
    if (currentResult_ && currentResult_->id() == id) {
        currentResult_->setSavedURL(location);
        emit currentResultChanged();
        currentResult_->setDisplayName(name);
        emit currentResultChanged();
    }
    outputs_.recentCapturesManager.updateMetadata(id, location, name);
}
